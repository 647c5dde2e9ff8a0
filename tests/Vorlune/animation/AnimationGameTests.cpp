/*
 * Checks that AnimationGame::Of joins two sources for a graph: the time from the world's engine
 * and the random numbers from the world itself. A world without a generator is refused with an
 * exception.
 */
#include "../host/HostDoubles.h"
#include "TestSupport.h"
#include "animation/AnimationGame.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineRandom.h"

#include <gtest/gtest.h>

namespace Zividuz::Animation {
namespace {

// A world with or without its own generator.
struct RandomWorld : HostTest::World {
    Engine::EngineRandom* generator;
    RandomWorld(Engine::EngineSystem& engine, HostTest::Calls& calls, Engine::EngineRandom* generator)
        : World(engine, calls, "world"), generator(generator)
    {
    }
    Engine::EngineRandom* Random() override { return generator; }
};

TEST(AnimationGame, AGraphTakesTheEngineClockAndTheWorldsGenerator)
{
    // dir and calls come before the engine, because the platform factory refers to them and locals
    // are destroyed in reverse order.
    TestSupport::TempDir dir;
    HostTest::Calls calls;
    Engine::EngineOptions options;
    options.dataRoot = dir.Path();
    options.createWindow = false;
    options.createPlatform = [&] { return std::make_unique<HostTest::Platform>(calls, dir.Path(), true); };
    options.services.settings = std::make_unique<HostTest::Settings>(calls);
    Engine::EngineSystem engine(std::move(options));

    Engine::EngineRandom generator(5);
    RandomWorld world(engine, calls, &generator);
    const AnimationGame game = AnimationGame::Of(world);
    EXPECT_EQ(&game.Random(), &generator);
    // Set after Of, so the game must read the clock when asked and not keep a copied time.
    engine.Clock().time = 12.5;
    EXPECT_EQ(game.Time(), 12.5);

    RandomWorld without(engine, calls, nullptr);
    EXPECT_THROW(AnimationGame::Of(without), Engine::ArgumentException);
}

} // namespace
} // namespace Zividuz::Animation
