#include "../../engine/ManualEngineTime.h"
#include "../../graphics/gl/BatchGLSupport.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"
#include "particles/ParticleCurves.h"

#include <gtest/gtest.h>

namespace Zividuz::Particles {
namespace {

using namespace Graphics::GLTesting;
using Framework::Color;
using Framework::Vector2;

// A particle of two 4 × 4 frames (red, then green) three quarters through its life, halfway
// between its last two positions, lands its second frame on exactly the pixels it covers.
TEST(ParticleDrawnGL, ASpriteParticleDrawsItsFrameAtItsInterpolatedPosition)
{
    Engine::EngineMath::InitLookupTables();
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), none(0, 0, 0, 0);

    Graphics::GLTesting::TwoFramePage twoFrames(device, batches);
    Graphics::SpriteCollection& frames = twoFrames.frames;

    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random(7);
    std::vector<Physics::RaycastResult> results;
    CPUParticleSystem pool(ParticleGame(clock, random, nullptr), results, 4);
    pool.SetAnimationCurve(std::make_shared<Curves::SpriteAnimation>(&frames, Curves::SpriteCurveMode::FORWARD));
    pool.AddParticle(Vector2(2, 2), Vector2(2, 0), 0.0f, nullptr, 1.0f);
    pool.Update(); // from (2, 2) to (4, 2)
    clock.scaledDeltaTimeTicks = 7'500'000;

    std::vector<Color> expected(32, none);
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            expected[static_cast<size_t>(y * 8 + x)] = green;
    const std::vector<Color> drawn = DrawnThroughFastSprites(device, batches, 8, 4, 0.5f, [&] {
        pool.Draw(batches);
    });
    EXPECT_EQ(drawn, expected) << Describe(drawn, 8);
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Particles
