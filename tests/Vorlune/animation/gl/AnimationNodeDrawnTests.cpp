/*
 * Draws one animation node through a sprite batch and compares the resulting pixels with a
 * hand-made 8 × 4 image. The node gets a skin with a constant offset curve, and its progress is
 * written straight into its fields in place of an update. The draw call itself runs inside the
 * callback given to the shared GL helper, which returns the pixels.
 */
#include "../../graphics/gl/BatchGLSupport.h"
#include "../AnimationTestSupport.h"

#include "animation/AnimationCurve.h"
#include "graphics/sprites/SpriteCollection.h"

#include <gtest/gtest.h>

namespace Zividuz::Animation {
namespace {

using namespace Graphics::GLTesting;
using Framework::Color;

// A node of two 4 × 4 frames (red, then green) at progress 0.75, moved 2 pixels right by its
// offset curve, lands its second frame on exactly the pixels it covers.
TEST(AnimationNodeDrawnGL, ANodeDrawsItsFrameThroughTheFastSpriteBatch)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), none(0, 0, 0, 0);

    Graphics::GLTesting::TwoFramePage twoFrames(device, batches);
    Graphics::SpriteCollection& frames = twoFrames.frames;

    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random(7);
    AnimationNode node(AnimationGame(clock, random), Color::White(), 1.0f);
    node.AddSkin(&frames, nullptr, std::make_shared<Curves::Constant<Framework::Vector2>>(Framework::Vector2(2, 0)));
    node.CleanUp();
    // Both times get the same value, so the picture does not depend on a step between the previous
    // and the current one. Two frames × 0.75 is 1.5, which falls in the second frame.
    node.frameBasedPeriodTime = node.previousFrameBasedPeriodTime = 0.75;

    // Stored row by row, 8 pixels to a row: columns 2 to 5 are green in all four rows. Without the
    // offset the frame would cover columns 0 to 3.
    std::vector<Color> expected(32, none);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            expected[static_cast<size_t>(y * 8 + x)] = green;
    const std::vector<Color> drawn = DrawnThroughFastSprites(device, batches, 8, 4, 0.0f, [&] {
        node.Draw(AnimationBatches::Of(batches), {2, 2}, {1, 0}, 1.0f, 1.0f);
    });
    EXPECT_EQ(drawn, expected) << Describe(drawn, 8);
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Animation
