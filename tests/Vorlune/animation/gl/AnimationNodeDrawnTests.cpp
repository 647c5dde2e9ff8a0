#include "../../graphics/gl/BatchGLSupport.h"
#include "../AnimationTestSupport.h"

#include "animation/AnimationCurve.h"
#include "graphics/SpriteCollection.h"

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
    node.frameBasedPeriodTime = node.previousFrameBasedPeriodTime = 0.75;

    Framework::RenderTarget2D target(device, 8, 4, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Color::Transparent(), 1.0f, 0);
    device.SetBlendState(Framework::BlendState::Opaque());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, 8, 4});
    batches.Layers().BeginLayer(Graphics::BatchLayer::UI_0);
    batches.BeginFastSprite();
    node.Draw(AnimationBatches::Of(batches), {2, 2}, {1, 0}, 1.0f, 1.0f);
    batches.EndFastSprite();
    batches.Layers().EndLayer();

    std::vector<Color> expected(32, none);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            expected[static_cast<size_t>(y * 8 + x)] = green;
    const std::vector<Color> drawn = Read(target);
    EXPECT_EQ(drawn, expected) << Describe(drawn, 8);
    device.SetRenderTarget(nullptr);
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Animation
