/*
 * Checks that splashes made by the collision pass reach the water only at synchronisation.
 * SplashingWorld replaces the pass with one splash a step, while RunSurface moves the waves on the
 * main thread and hashes the whole surface. If a splash landed as soon as the thread made it, the
 * hash would depend on timing and could differ from the inline run.
 */
#include <gtest/gtest.h>

#include <bit>

#include "../physics/PhysicsTestSupport.h"
#include "physics/bodies/WaterBody.h"

using namespace PhysicsTesting;
using Zividuz::Physics::Bodies::WaterBody;

namespace {

// The pass splashes while the main thread steps and draws the surface.
class SplashingWorld : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    ~SplashingWorld() override { Dispose(); }
    WaterBody* water = nullptr;
    int step = 0;

protected:
    void CollisionPass() override
    {
        ++step;
        // Step 1 splashes at X 33 with -1 and 4. The step number alone decides the values, so both
        // runs make the same splashes.
        water->Splash(Vector2(float(20 + (step * 13) % 200), 0), float(step % 5) - 2.0f, float(step % 3) * 4.0f);
    }
};

std::uint64_t RunSurface(bool threaded)
{
    TestHost host;
    TestGrid grid(8, 8);
    SplashingWorld world(host);
    world.SetLevel(&grid);
    PhysicalPoint p(Vector2(128, 128), 1, 1, 0);
    WaterBody water(&world, &p, 256, 64);
    water.Activate();
    world.water = &water;
    if (threaded)
        world.LaunchCollisionThread();
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < 400; ++i) {
        world.SynchronizeWithMainThread();
        world.Update();
        water.UpdateWaves(); // the water object steps and draws it while the pass runs
        for (float h : water.wavePoints)
            hash = (hash ^ std::bit_cast<std::uint32_t>(h)) * 1099511628211ull;
    }
    world.SynchronizeWithMainThread();
    return hash;
}

TEST(WaterThreads, SplashesFromTheThreadMeetTheSurfaceOnlyAtSynchronisation)
{
    const std::uint64_t inlined = RunSurface(false);
    EXPECT_EQ(RunSurface(true), inlined);
    EXPECT_EQ(RunSurface(true), inlined);
}

} // namespace
