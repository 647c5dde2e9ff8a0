/*
 * Checks a rectangular pool whose surface is a row of heights with matching velocities. The first
 * tests fix how many points a width gives and what the defaults are; the next ones set heights by
 * hand, run UpdateWaves or Splash, and compare the result with values worked out from the rules.
 * The last ones use a world, because the wave force depends on its time and a splash made during
 * the collision pass is held back until synchronisation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"
#include "engine/math/EngineMath.h"
#include "physics/bodies/WaterBody.h"

using namespace PhysicsTesting;
using Zividuz::Physics::Bodies::WaterBody;

namespace {

TEST(WaterBody, SurfacePointsEveryFourPixelsUpTo512)
{
    struct Case {
        float width;
        std::size_t points;
    };
    // The count is width / 4 rounded to the nearest whole number, with halves going to the even
    // one: 2050 / 4 = 512.5 gives 512, 10 / 4 = 2.5 gives 2 and 6 / 4 = 1.5 also gives 2. A width
    // of 1 leaves no points at all.
    for (const Case& c : {Case{2048, 512}, Case{2050, 512}, Case{10, 2}, Case{6, 2}, Case{1, 0}}) {
        SCOPED_TRACE(c.width);
        PhysicalPoint p(Vector2(), 1, 1, 0);
        WaterBody water(nullptr, &p, c.width, 40);
        EXPECT_EQ(water.wavePoints.size(), c.points);
        EXPECT_EQ(water.waveVelocities.size(), c.points);
        EXPECT_EQ(water.oldWavePoints.size(), c.points);
    }
    // 2052 / 4 is 513, the first count above the limit. An infinite width has to end in the same
    // kind of error rather than in a huge allocation.
    PhysicalPoint p(Vector2(), 1, 1, 0);
    try {
        WaterBody water(nullptr, &p, 2052, 40);
        ADD_FAILURE();
    } catch (const PhysicsError& e) {
        EXPECT_STREQ(e.what(), "Water can't have more than 512 surface points - please resize it.");
    }
    EXPECT_THROW(WaterBody(nullptr, &p, INFINITY, 40), PhysicsError);
}

TEST(WaterBody, Defaults)
{
    PhysicalPoint p(Vector2(100, 100), 1, 1, 0);
    WaterBody water(nullptr, &p, 64, 32);
    EXPECT_EQ(water.collisionTypeA, BodyType::WATER_BODY_A);
    EXPECT_EQ(water.fluidType, FluidType::WATER);
    EXPECT_TRUE(water.reportCollisionEvents);
    EXPECT_EQ(water.waveDissipation, 0.9999f);
    EXPECT_EQ(water.waveSpeed, 0.25f);
    EXPECT_EQ(water.viscosity, 1.0f);
    EXPECT_EQ(water.HalfWidth(), 32.0f);
    water.SetHeight(10);
    EXPECT_EQ(water.HalfHeight(), 5.0f);
    water.Activate();
    EXPECT_EQ(Corners(water.aabb), (Box{68, 95, 132, 105}));
    // The right and top edges belong to the water, so its very corner counts as inside.
    EXPECT_TRUE(water.ContainsPoint(Vector2(132, 95)));
    EXPECT_FALSE(water.ContainsPoint(Vector2(132.5f, 95)));
}

TEST(WaterBody, AFlatSurfaceStaysAtRest)
{
    PhysicalPoint p(Vector2(), 1, 1, 0);
    WaterBody water(nullptr, &p, 64, 32);
    for (int i = 0; i < 10; ++i)
        water.UpdateWaves();
    for (std::size_t i = 0; i < water.wavePoints.size(); ++i) {
        EXPECT_EQ(water.wavePoints[i], 0.0f);
        EXPECT_EQ(water.waveVelocities[i], 0.0f);
    }
}

TEST(WaterBody, OneWaveStepByTheRules)
{
    PhysicalPoint p(Vector2(), 1, 1, 0);
    WaterBody water(nullptr, &p, 16, 32); // 4 points
    // With a factor of 1 the dissipation drops out of the sums below.
    water.waveDissipation = 1.0f;
    water.wavePoints = {5, 2, 0, 7};
    water.waveVelocities = {1, 0, 0, 1};
    water.UpdateWaves();
    // Ends pinned. Point 1: flat neighbours (0 and 0), f = 1: v = 0.25 × (0 + 0 - 4) = -1.
    // Point 2: slope 0 - 2 between its neighbours, f = 500 / 504.
    const float f = 500.0f / 504.0f;
    // The factor f is 500 / (500 + slope²), here with slope -2. The left neighbour counts with its
    // height from before the step, 2, although point 1 itself has changed.
    float v2 = f * 0.25f * (2.0f + 0.0f - 0.0f);
    // Steep places are smoothed by pulling the velocity towards the mean of the neighbours'
    // velocities. Point 1 enters with its new velocity -1, not the 0 it started with, so the order
    // from left to right matters.
    v2 += ((-1.0f + 0.0f) / 2.0f - v2) * (1.0f - f);
    v2 *= f;
    // The mean of the inner heights is divided by all four points: (2 + 0) / 4.
    EXPECT_EQ(water.wavePoints[0], 0.0f);
    EXPECT_EQ(water.wavePoints[3], 0.0f);
    EXPECT_EQ(water.waveVelocities[0], 0.0f);
    EXPECT_EQ(water.waveVelocities[1], -1.0f);
    EXPECT_FLOAT_EQ(water.waveVelocities[2], v2);
    EXPECT_FLOAT_EQ(water.wavePoints[1], 2.0f - 1.0f - 0.5f);
    // The step adds the velocity to the old height, 0, and then takes off the mean of 0.5, which
    // keeps the surface from drifting away from level.
    EXPECT_FLOAT_EQ(water.wavePoints[2], v2 - 0.5f);
    // oldWavePoints holds the heights from before the step.
    EXPECT_EQ(water.oldWavePoints[1], 2.0f);
}

TEST(WaterBody, TinySurfaces)
{
    PhysicalPoint p(Vector2(), 1, 1, 0);
    // Both points are ends, so the step only pins them to 0.
    WaterBody two(nullptr, &p, 8, 32);
    two.wavePoints = {3, 4};
    two.waveVelocities = {1, 1};
    two.UpdateWaves();
    EXPECT_EQ(two.wavePoints, (std::vector<float>{0, 0}));
    EXPECT_EQ(two.waveVelocities, (std::vector<float>{0, 0}));

    // With no points there is neither an end to pin nor a place to splash, and both calls must
    // cope with the empty vectors.
    WaterBody none(nullptr, &p, 1, 32);
    EXPECT_NO_THROW(none.UpdateWaves());
    EXPECT_NO_THROW(none.Splash(Vector2(), 1, 8));
}

TEST(WaterBody, SplashPushesTheMiddleDownAndTheRingUp)
{
    PhysicalPoint p(Vector2(40, 40), 1, 1, 0);
    WaterBody water(nullptr, &p, 80, 32); // 20 points, left edge at x 0
    water.Activate();
    // Close to the limit of 15: the ring adds 3, and 17 is cut to 15.
    water.wavePoints[6] = 14;
    water.Splash(Vector2(40, 0), 3, 8); // point 10, e = 2: points 8..12 down, 6, 7, 13 and 14 up
    for (std::size_t i = 0; i < water.wavePoints.size(); ++i) {
        SCOPED_TRACE(i);
        const float expected = i >= 8 && i <= 12 ? -3.0f : (i == 6 ? 15.0f : (i == 7 || i == 13 || i == 14) ? 3.0f : 0.0f);
        EXPECT_EQ(water.wavePoints[i], expected);
    }
    // At the surface's end only the points that exist change.
    water.ClearWaves();
    // A negative strength swaps the directions, so the middle rises and the ring sinks, and both
    // are cut at ±15. Points 0 to 2 are the half of the middle that exists, 3 and 4 are the ring,
    // and 5 is already outside.
    water.Splash(Vector2(0, 0), -20, 8);
    EXPECT_EQ(water.wavePoints[0], 15.0f);
    EXPECT_EQ(water.wavePoints[2], 15.0f);
    EXPECT_EQ(water.wavePoints[4], -15.0f);
    EXPECT_EQ(water.wavePoints[5], 0.0f);
    // Positions that are no number or far away change nothing.
    water.ClearWaves();
    water.Splash(Vector2(NAN, 0), 1, 8);
    water.Splash(Vector2(1e30f, 0), 1, 1e30f);
    water.Splash(Vector2(-1e9f, 0), 1, 8);
    for (float h : water.wavePoints)
        EXPECT_EQ(h, 0.0f);
}

TEST(WaterBody, WaveForceFromTheWorldsTime)
{
    Zividuz::Engine::EngineMath::InitLookupTables(); // done by the engine at start
    TestHost host;
    TestGrid grid(1, 1);
    PhysicsSystem world(host);
    PhysicalPoint p(Vector2(), 1, 1, 0);
    WaterBody water(&world, &p, 80, 32);
    const Vector2 wave = water.GetWave(Vector2(0, 0)); // time 0: cos 0 and sin 0
    EXPECT_FLOAT_EQ(wave.X, 0.02f);
    EXPECT_EQ(wave.Y, 0.0f);
    // Half a turn later, (position.x + position.y) × 0.02 + 2t = π: cos -1, sin ±0.
    host.time = std::acos(-1.0) / 2;
    world.SetLevel(&grid);
    // The step is what brings the host's new time into the world, where GetWave reads it.
    world.Update();
    world.SynchronizeWithMainThread();
    EXPECT_FLOAT_EQ(water.GetWave(Vector2(0, 0)).X, -0.02f);
}

// A splash from the collision pass reaches the surface at synchronisation, never during the pass.
class SplashingWorld : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    // Disposes the world while this class's members and override still exist; once the base
    // destructor runs, virtual calls no longer reach CollisionPass here.
    ~SplashingWorld() override { Dispose(); }
    WaterBody* water = nullptr;
    std::vector<float> seenDuringPass;

protected:
    void CollisionPass() override
    {
        // x 40 lies above point 10 of the 80 px surface, and a size of 0 leaves only that one
        // point to be pushed down.
        water->Splash(Vector2(40, 0), 2, 0);
        // The copy is taken inside the pass, right after the splash, so it shows whether the
        // surface changed too early.
        seenDuringPass = water->wavePoints;
    }
};

TEST(WaterBody, SplashesFromThePassWaitForSynchronisation)
{
    TestHost host;
    TestGrid grid(4, 4);
    SplashingWorld world(host);
    world.SetLevel(&grid);
    PhysicalPoint p(Vector2(40, 40), 1, 1, 0);
    WaterBody water(&world, &p, 80, 32);
    water.Activate();
    world.water = &water;
    world.Update();
    world.SynchronizeWithMainThread();
    EXPECT_EQ(world.seenDuringPass[10], 0.0f);
    EXPECT_EQ(water.wavePoints[10], -2.0f);
    world.Update();
    world.SynchronizeWithMainThread();
    // Each splash is applied exactly once. The sum is exact because nothing here runs UpdateWaves.
    EXPECT_EQ(water.wavePoints[10], -4.0f);
}

} // namespace
