// The water pool over the headless room: its strip and body, hot springs, wind swells, spray,
// tentacles, the level moved by its signal, and the splash sounds AI hears.
#include "SceneryWorld.h"

#include "engine/math/EngineMath.h"
#include "gameplay/objects/scenery/Water.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"
#include "physics/collision/BodyCollision.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace SceneryTesting;
using Objects::Water;
namespace Physics = Zividuz::Physics;
using Zividuz::Engine::EngineMath;

// Pools are collected rather than replaced, so references from earlier Make calls stay usable when
// a test builds several. Declared last, they are destroyed before the scenery and the physics they
// were built on.
struct PoolRoom {
    PoolRoom()
    {
        // Must come before any sine is taken from the table, including those the tests use to work
        // out what they expect.
        EngineMath::InitLookupTables(); // the table sine of the swells
        loaded = world.Load("creature_room");
    }
    // The pool's top-left corner at (40, 160); width 4 px per surface point.
    Water& Make(float width = 200, float height = 80, float change = 0, float speed = 0, bool hot = false,
                float wind = 0, Vector2 at = {40, 160})
    {
        pools.push_back(Engine::MakeOwned<Water>());
        return pools.back()->Initialize(scenery, at, width, height, change, speed, hot, wind);
    }
    void Step(Water& pool, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            // Swells go by the clock and tentacles by the frame number, so both must advance
            // together. The physics world is not stepped here; whatever moves is moved by the
            // pool's own update.
            ++world.host.frame;
            pool.Update();
        }
    }
    CreatureWorld world;
    SceneryWorld scenery{world};
    bool loaded = false;
    std::vector<Engine::Owned<Water>> pools;
};

TEST(WaterPools, TheStripHasTwoVerticesPerSurfacePointWithTheTopsFourPixelsApart)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& pool = room.Make(128, 48);
    const auto n = static_cast<int32_t>(pool.Body().wavePoints.size());
    // 128 px at 4 px per point gives at least 32 points.
    ASSERT_GE(n, 32);
    // A triangle strip of 2n vertices has 2n − 2 triangles: 33 points would make 66 vertices and a
    // count of 64.
    EXPECT_EQ(pool.PointCount(), 2 * n - 2);
    ASSERT_EQ(pool.WaterPoints().size(), static_cast<std::size_t>(2 * n));
    // Without a texture (no device) the scale is 1 × 1 pixel: u = 4n, v = the height.
    const float u = 4.0f * static_cast<float>(n), v = 48.0f, count = static_cast<float>(pool.PointCount());
    const auto& p = pool.WaterPoints();
    // Even indices run along the bottom and odd ones along the surface. The first bottom vertex
    // sits in the corner, at y = 160 + 48 = 208.
    EXPECT_EQ(p[0].Position, Framework::Vector3(40, 208, 0));
    EXPECT_EQ(p[0].Normal, Framework::Vector3(0, v, 0));
    for (int32_t k = 0; k < n; ++k) {
        const auto& top = p[static_cast<std::size_t>(2 * k + 1)];
        EXPECT_FLOAT_EQ(top.Position.X, 40.0f + 4.0f * static_cast<float>(k));
        EXPECT_FLOAT_EQ(top.Position.Y, 160.0f);
        // The texture runs from 0 at the first top to the full u at the last: with 33 points, k =
        // 32 gives u × 64 / 64.
        EXPECT_NEAR(top.Normal.X, u * 2.0f * static_cast<float>(k) / count, 1e-3f);
        EXPECT_EQ(top.Normal.Y, 0.0f);
    }
    // Starts at 1 because the corner vertex follows a different rule. Every other bottom vertex
    // lies 2 px left of the top with the same k, halfway between two tops: k = 1 gives 42 under a
    // top at 44.
    for (int32_t k = 1; k < n; ++k) {
        const auto& bottom = p[static_cast<std::size_t>(2 * k)];
        EXPECT_FLOAT_EQ(bottom.Position.X, 40.0f + 4.0f * static_cast<float>(k) - 2.0f);
        EXPECT_FLOAT_EQ(bottom.Position.Y, 208.0f);
        EXPECT_FLOAT_EQ(bottom.Normal.Y, v);
        EXPECT_FLOAT_EQ(bottom.TextureCoordinate.Y, v);
    }
    EXPECT_FLOAT_EQ(p.back().Normal.X, u);
    EXPECT_FLOAT_EQ(p.back().TextureCoordinate.X, u);
}

TEST(WaterPools, ThePoolIsAStaticWaterBodyAndAHotSpringIsSlowThickGoo)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& water = room.Make();
    EXPECT_EQ(water.Body().collisionFlags, Physics::CollisionMask::WATER | Physics::CollisionMask::VERLET_OPAQUE);
    // Pins the numeric value as well, so a change to either mask's bit shows up here.
    EXPECT_EQ(static_cast<uint64_t>(water.Body().collisionFlags), 0x10800u);
    EXPECT_EQ(water.Body().collideWith, Physics::CollisionMask::ALL);
    EXPECT_FALSE(water.Body().IsDynamic());
    EXPECT_TRUE(water.Body().IsActive());
    // Leads from the physics body back to its pool.
    EXPECT_EQ(water.Body().userData, &water);
    EXPECT_EQ(water.Body().fluidType, Physics::FluidType::WATER);
    EXPECT_FALSE(water.get_IsHotSpring());
    EXPECT_EQ(water.ColorV4(), Framework::Vector4(0, 0.05f, 0.1f, 0.3f));
    // The box reaches 32 px above the resting surface, so it starts at 128.
    EXPECT_EQ(water.Box().minY, 160.0f - 32.0f);
    EXPECT_EQ(water.get__HasBody_OwnBody(), &water.Body());
    EXPECT_EQ(water.get_CircuitNode(), water.State());

    Water& hot = room.Make(200, 80, 0, 0, true, 0, {40, 100});
    EXPECT_TRUE(hot.get_IsHotSpring());
    EXPECT_EQ(hot.Body().fluidType, Physics::FluidType::GOO);
    EXPECT_FLOAT_EQ(hot.Body().waveDissipation, 0.95f);
    EXPECT_FLOAT_EQ(hot.Body().waveSpeed, 0.05f);
    EXPECT_FLOAT_EQ(hot.Body().viscosity, 3.0f);
    EXPECT_EQ(hot.ColorV4(), Framework::Vector4(0.2f, 0.08f, 0.1f, 0.3f));
    // The first tentacle waits 120 to 359 frames, about two to six seconds at 60 frames a second.
    EXPECT_GE(hot.NextTentacle(), 120u);
    EXPECT_LT(hot.NextTentacle(), 360u);

    // The colour as bytes, truncated, and back.
    EXPECT_EQ(hot.get_Color(), Framework::Color(51, 20, 25, 76));
    hot.set_Color(Framework::Color(255, 0, 51, 255));
    // The way back divides by 255, so 51 becomes 0.2 again.
    EXPECT_EQ(hot.ColorV4(), Framework::Vector4(1, 0, 0.2f, 1));
}

TEST(WaterPools, SwellsNeedWindAMultiplierAndThirtyTwoPoints)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    // Three pools that differ in one condition each: calm has the multiplier and the length, small
    // is too short, and still has a multiplier of 0.
    Water& calm = room.Make(200, 80, 0, 0, false, 1);
    Water& small = room.Make(120, 40, 0, 0, false, 1, {300, 60});
    Water& still = room.Make(200, 40, 0, 0, false, 0, {40, 20});
    ASSERT_LT(small.Body().wavePoints.size(), 32u);
    calm.ProcessSwells(1.0);
    // The swell time doubles as the sign of an early exit: it stays at 0 as long as one of the
    // conditions is missing.
    EXPECT_EQ(calm.SwellTime(), 0.0) << "no weather";
    room.scenery.wind = 0.0f;
    calm.ProcessSwells(1.0);
    EXPECT_EQ(calm.SwellTime(), 0.0) << "no wind";
    room.scenery.wind = 0.5f;
    small.ProcessSwells(1.0);
    still.ProcessSwells(1.0);
    EXPECT_EQ(small.SwellTime(), 0.0);
    EXPECT_EQ(still.SwellTime(), 0.0);

    const auto n = static_cast<int32_t>(calm.Body().wavePoints.size());
    // The sign of the wind picks the end where swells start: point 15 for a positive wind, point n
    // − 16 for a negative one.
    for (const float wind : {0.5f, -0.5f}) {
        room.scenery.wind = wind;
        calm.Body().ClearWaves();
        const double before = calm.SwellTime();
        const double t = 2.0;
        calm.ProcessSwells(t);
        // The pace e swings between 3 and 7 with time, and each call advances the swell time by a
        // sixtieth of it.
        const float e = 2.0f * EngineMath::QuickSin(1.2 * t) + 5.0f;
        EXPECT_NEAR(calm.SwellTime(), before + e / 60.0, 1e-9);
        // The factor 0.5 is the wind's size without its sign, so both directions expect the same
        // swell.
        const float swell = 0.5f * 1.0f * 100.0f * e * EngineMath::QuickSin(calm.SwellTime()) +
                            0.2f * EngineMath::QuickSin(20.0 * t);
        const int32_t at = wind > 0 ? 15 : n - 16;
        // Point 15 (and n − 16) lies at the edge of the damped band: × (0.5 + 15 / 30) = 1.
        EXPECT_NEAR(calm.Body().waveVelocities[static_cast<std::size_t>(at)], swell, 1e-4f) << wind;
        // The matching point at the other end gets no push.
        EXPECT_EQ(calm.Body().waveVelocities[static_cast<std::size_t>(wind > 0 ? n - 16 : 15)], 0.0f);
    }
    // Edge damping: point i and n − 1 − i by 0.5 + i / 30.
    calm.Body().ClearWaves();
    for (float& h : calm.Body().wavePoints)
        h = 3.0f;
    // A level surface at 3 makes the damping visible: the swell goes into the velocities, and the
    // heights change only by the edge factor. Point 6 becomes 3 × 0.7 = 2.1, while point 16 lies
    // outside the band and keeps 3.
    calm.ProcessSwells(2.0);
    EXPECT_FLOAT_EQ(calm.Body().wavePoints[0], 1.5f);
    EXPECT_FLOAT_EQ(calm.Body().wavePoints[static_cast<std::size_t>(n - 1)], 1.5f);
    EXPECT_FLOAT_EQ(calm.Body().wavePoints[6], 3.0f * (0.5f + 6.0f / 30.0f));
    EXPECT_FLOAT_EQ(calm.Body().wavePoints[16], 3.0f);
}

TEST(WaterPools, PrecomputingRunsThreeSecondsOfSwellsAndLeavesTheSurfaceMoving)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& pool = room.Make(200, 80, 0, 0, false, 1);
    pool.PrecomputeSwells();
    EXPECT_EQ(pool.SwellTime(), 0.0) << "no wind, nothing";
    room.scenery.wind = 0.4f;
    // Three seconds before a clock of 10 is 7, which is where the expected sum starts its 180
    // steps.
    room.world.clock.time = 10.0;
    pool.PrecomputeSwells();
    double expected = 0;
    for (int i = 0; i < 180; ++i)
        expected += (2.0f * EngineMath::QuickSin(1.2 * (7.0 + i / 60.0)) + 5.0f) / 60.0;
    // The looser tolerance leaves room for rounding built up over 180 additions.
    EXPECT_NEAR(pool.SwellTime(), expected, 1e-3);
    float most = 0;
    // The swell time alone would not show that waves travelled, so the largest height is checked
    // too.
    for (const float h : pool.Body().wavePoints)
        most = std::max(most, std::abs(h));
    EXPECT_GT(most, 0.1f);
}

TEST(WaterPools, CrestsInTheWindSprayWhiteDropsDownwind)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& pool = room.Make(120, 40, 0, 0, false, 1); // under 32 points: no swells, still spray
    room.scenery.wind = -0.2f;
    auto& heights = pool.Body().wavePoints;
    // A flat surface leaves point 10 as the only possible source of spray, so exactly one drop is
    // expected.
    std::fill(heights.begin(), heights.end(), 0.0f);
    // Negative heights lie above the resting level, since y grows downwards.
    heights[10] = -3.0f; // a crest made by a body
    room.Step(pool);
    ASSERT_EQ(room.scenery.spray.size(), 1u);
    const auto& drop = room.scenery.spray[0];
    // Point 10 lies 10 × 4 = 40 px from the pool's left edge.
    EXPECT_FLOAT_EQ(drop.position.X, 40.0f + 40.0f);
    // The drop starts somewhere between half the crest's height and its top, that is 1.5 to 3 px
    // above the surface.
    EXPECT_LE(drop.position.Y, 160.0f - 1.5f);
    EXPECT_GE(drop.position.Y, 160.0f - 3.0f);
    // The speed is the wind times a factor from 1500 to 5000: at −0.2 it lies between −300 and
    // −1000, pointing left like the wind.
    EXPECT_LE(drop.velocity.X, -0.2f * 1500.0f);
    EXPECT_GE(drop.velocity.X, -0.2f * 5000.0f);
    EXPECT_EQ(drop.velocity.Y, -1.0f);
    EXPECT_EQ(drop.color, (Framework::Color{255, 255, 255, 178}));
    // Half a turn, as this drop flies to the left.
    EXPECT_FLOAT_EQ(drop.rotation, EngineMath::fPI);

    room.scenery.wind = 0.0f;
    // The crest is set again, because the step before may have changed the height; otherwise the
    // missing spray would prove nothing about the wind.
    heights[10] = -3.0f;
    room.Step(pool);
    EXPECT_EQ(room.scenery.spray.size(), 1u) << "no wind, no spray";
}

TEST(WaterPools, AHotSpringsTentaclePullsTwoPointsUpToTwentyFourPixelsForASecond)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& hot = room.Make(200, 80, 0, 0, true);
    const auto n = static_cast<int32_t>(hot.Body().wavePoints.size());
    const uint64_t start = hot.NextTentacle();
    while (room.world.host.frame < start)
        room.Step(hot);
    // The last step ran with the frame equal to the scheduled one and started nothing. The
    // tentacle begins only on a frame after it.
    EXPECT_EQ(hot.TentaclePosition(), -1);
    room.Step(hot);
    const int32_t at = hot.TentaclePosition();
    // The choice keeps away from both ends of the surface, so the pulled points and their
    // neighbours exist.
    ASSERT_GE(at, 4);
    ASSERT_LE(at, n - 6);
    float lowest = 0;
    // Thirty steps are half of the tentacle's second, long enough to see it rise. Up is negative,
    // so −24 is the highest it may reach.
    for (int i = 0; i < 30; ++i) {
        room.Step(hot);
        lowest = std::min(lowest, hot.Body().wavePoints[static_cast<std::size_t>(at)]);
        EXPECT_GE(hot.Body().wavePoints[static_cast<std::size_t>(at)], -24.0f);
    }
    EXPECT_LT(lowest, -5.0f);
    // With these 40, more than 70 steps have passed since the start, beyond the 60 that make a
    // second.
    room.Step(hot, 40);
    EXPECT_EQ(hot.TentaclePosition(), -1);
    EXPECT_GE(hot.NextTentacle(), room.world.host.frame + 119);
    EXPECT_LE(hot.NextTentacle(), room.world.host.frame + 359);
}

TEST(WaterPools, TheLevelFollowsItsSignalAtItsSpeedWithShakeAndTheFillingSound)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    // 32 px up at 60 px/s: full level in 32 steps.
    Water& pool = room.Make(200, 80, -32, 60);
    // The speed is turned into a share of the distance per second: 60 / 32 = 1.875, which makes
    // 1/32 in a step of 1/60 s.
    EXPECT_NEAR(pool.Level().sweepSpeed, 60.0f / 32.0f, 1e-6f);
    pool.State()->SetState(1.0f);
    room.Step(pool);
    EXPECT_NEAR(pool.Level().current, 1.0f / 32.0f, 1e-5f);
    // Every step in which the level moves asks for its own short shake, so the number of shakes
    // counts the moving steps.
    ASSERT_EQ(room.scenery.shakes.size(), 1u);
    EXPECT_EQ(room.scenery.shakes[0].amplitude, 20.0f);
    EXPECT_FLOAT_EQ(room.scenery.shakes[0].duration, 0.3f);
    ASSERT_NE(pool.LevelSource(), nullptr);
    EXPECT_TRUE(pool.LevelSource()->IsPlaying());
    room.Step(pool, 40);
    EXPECT_EQ(pool.Level().current, 1.0f) << "never passing its target";
    // Adding 1/32 in floats may fall just short of 1 after 32 steps, and one more step then closes
    // the gap, so 32 and 33 are both right.
    EXPECT_LE(room.scenery.shakes.size(), 33u);
    EXPECT_GE(room.scenery.shakes.size(), 32u);
    EXPECT_FALSE(pool.LevelSource()->IsPlaying()) << "released on arrival";
    // The top rises from 160 to 128 and the height grows from 80 to 112, so the bottom remains at
    // 240. The body's centre follows to 128 + 56 = 184.
    EXPECT_FLOAT_EQ(pool.Rect().position.Y, 128.0f);
    EXPECT_FLOAT_EQ(pool.Rect().size.Y, 112.0f) << "the bottom stays";
    EXPECT_FLOAT_EQ(pool.Body().Height(), 112.0f);
    EXPECT_FLOAT_EQ(pool.Point().Position().Y, 128.0f + 56.0f);
    EXPECT_FLOAT_EQ(pool.Body().AABB().minY, 128.0f);
    // The texture height of the strip follows the new level, so the vertices have to be rebuilt as
    // the pool moves.
    EXPECT_FLOAT_EQ(pool.WaterPoints()[0].Normal.Y, 112.0f);

    // The signal dropped: back down.
    pool.State()->SetState(0.0f);
    room.Step(pool, 40);
    EXPECT_EQ(pool.Level().current, 0.0f);
    EXPECT_FLOAT_EQ(pool.Rect().position.Y, 160.0f);
}

TEST(WaterPools, APoolWithoutADistanceKeepsItsLevelSilentlyAndOneWithoutASpeedRumblesOn)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    // Dividing a speed by a distance of 0 would give infinity, or NaN for 0 / 0. Both speeds must
    // end in a sweep of 0 and a finite height.
    for (const float speed : {0.0f, 30.0f}) {
        Water& pool = room.Make(200, 80, 0, speed);
        EXPECT_EQ(pool.Level().sweepSpeed, 0.0f);
        pool.State()->SetState(1.0f);
        room.Step(pool, 10);
        EXPECT_EQ(pool.Level().current, 0.0f);
        EXPECT_TRUE(std::isfinite(pool.Body().Height()));
        EXPECT_EQ(pool.Body().Height(), 80.0f);
        // The centre of a pool from 160 to 240, unmoved.
        EXPECT_EQ(pool.Point().Position().Y, 200.0f);
        EXPECT_TRUE(room.scenery.shakes.empty());
        EXPECT_FALSE(pool.LevelSource()->IsPlaying());
    }
    Water& stuck = room.Make(200, 80, -32, 0);
    stuck.State()->SetState(1.0f);
    room.Step(stuck, 10);
    EXPECT_EQ(stuck.Level().current, 0.0f);
    // The level never reaches its target, so each of the 10 steps shakes and the sound keeps
    // playing. The count is exact because the pools in the loop above added no shakes.
    EXPECT_EQ(room.scenery.shakes.size(), 10u);
    EXPECT_TRUE(stuck.LevelSource()->IsPlaying());
}

TEST(WaterPools, ACreatureInAHotSpringCountsItsNodesThereAndInPlainWaterItDoesNot)
{
    for (const bool hot : {true, false}) {
        SCOPED_TRACE(hot ? "hot spring" : "water");
        // A new room for each case keeps the creature and the pool of the first out of the second.
        PoolRoom room;
        ASSERT_TRUE(room.loaded);
        room.Make(200, 80, 0, 0, hot);
        auto& creature = room.world.Players().SpawnMonster(8, Vector2(120, 200), false);
        int32_t most = 0, under = 0;
        for (int i = 0; i < 90; ++i) {
            // Steps the whole creature world instead of the pool, since the contact between nodes
            // and water comes from the physics.
            room.world.Step();
            room.world.Settle();
            // The peaks are kept, so contact that has ended by the last step still counts.
            most = std::max(most, creature.hotSpringCounter);
            for (const auto* node : creature.Nodes())
                under = std::max(under, static_cast<int32_t>(node->waterDepth));
        }
        // Without this check a creature that missed the pool would pass the plain water case for
        // the wrong reason.
        EXPECT_GT(under, 0) << "the creature is in the pool";
        if (hot)
            EXPECT_GT(most, 0);
        else
            EXPECT_EQ(most, 0);
    }
}

// A body meeting the pool's water body, as the collision pass reports it.
struct Splasher {
    Splasher(PoolRoom& room, Vector2 at, float mass)
        : point(at, Vector2(), mass, 1.0f, 1.0f), body(&room.world.physics, &point, 4.0f, 1.0f, false, 1.0f)
    {
    }
    // The pool's body comes first and the visitor second. A positive vy means falling into the
    // water, a negative one leaving it.
    Physics::BodyCollision Hit(Water& pool, float vy) { return Physics::BodyCollision(&pool.Body(), &body, {0, vy}, {}); }
    // Declared before the body, which takes its address: the point must be built first and
    // destroyed last. For the same reason a Splasher must not be copied or moved.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

TEST(WaterPools, SplashSoundsGoByEnergyAndAreHeardAsTheEnvironment)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& pool = room.Make();
    // Well past the first second, in which the pool makes no splash sounds.
    room.world.clock.time = 5.0;
    // A mass of 2 cancels the factor 0.5, so the energy in the table is simply vy².
    Splasher s(room, Vector2(100, 162), 2.0f);
    struct Case {
        float vy;
        const char* sound;
        float volume;
    } const cases[] = {
        // energy = vy² × 2 × 0.5
        {2.0f, "", 0},                                    // 4: too soft
        {3.0f, "sounds/water/water_in", 0.5f},            // 9
        {4.0f, "sounds/water/water_in", 1.0f},            // 16
        {5.0f, "sounds/water/water_splash", 1.0f},        // 25
        {7.0f, "sounds/water/water_splash_strong", 1.0f}, // 49
        {-1.0f, "sounds/water/water_out", 0.225f},        // 1, leaving
        {-0.3f, "", 0},                                   // 0.09
    };
    for (const Case& c : cases) {
        // One second between cases exceeds the 0.9 s cooldown of a body, so no case silences the
        // next.
        room.world.clock.time += 1.0;
        room.scenery.ai.heard.clear();
        pool.Body_OnCollision(s.Hit(pool, c.vy));
        if (!*c.sound) {
            EXPECT_TRUE(room.scenery.ai.heard.empty()) << c.vy;
            continue;
        }
        ASSERT_EQ(room.scenery.ai.heard.size(), 1u) << c.vy;
        const auto& heard = room.scenery.ai.heard[0];
        EXPECT_EQ(heard.path, c.sound) << c.vy;
        EXPECT_NEAR(heard.volume, c.volume, 1e-5f) << c.vy;
        EXPECT_NEAR(heard.loudness, c.volume, 1e-5f);
        EXPECT_EQ(heard.type, Zividuz::Sounds::AISoundType::ENVIRONMENT);
        EXPECT_FALSE(heard.isSilent);
        // The sound is placed at the body's x but on the surface at 160, not at the body's own y
        // of 162.
        EXPECT_EQ(heard.position, Vector2(100, 160));
        EXPECT_EQ(heard.velocity, Vector2(0, 0));
    }
}

TEST(WaterPools, SplashesAreQuietAtTheStartWithinTheCooldownInShallowOrCoveredWaterAndDeepDown)
{
    PoolRoom room;
    ASSERT_TRUE(room.loaded);
    Water& pool = room.Make();
    Splasher s(room, Vector2(100, 162), 2.0f);
    room.world.clock.time = 0.99;
    pool.Body_OnCollision(s.Hit(pool, 5));
    EXPECT_TRUE(room.scenery.ai.heard.empty()) << "the first second of the level";
    room.world.clock.time = 2.0;
    pool.Body_OnCollision(s.Hit(pool, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 1u);
    // 0.89 s after the last sound is still too soon, and 2.91 below is just late enough.
    room.world.clock.time = 2.89;
    pool.Body_OnCollision(s.Hit(pool, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 1u) << "the same body within 0.9 s";
    room.world.clock.time = 2.91;
    pool.Body_OnCollision(s.Hit(pool, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 2u);

    // Seven seconds after the last sound the cooldown is over, so the depth alone must explain the
    // silence.
    room.world.clock.time = 10.0;
    s.body.SetFluidSubmergence({20.0f, Physics::FluidType::WATER});
    pool.Body_OnCollision(s.Hit(pool, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 2u) << "20 px under";
    // Cleared again, or the depth would also silence the next check and hide whether the shallow
    // pool does.
    s.body.SetFluidSubmergence({});

    Water& shallow = room.Make(200, 4, 0, 0, false, 0, {40, 40});
    shallow.Body_OnCollision(s.Hit(shallow, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 2u) << "under 5 px high";

    // A pool lying under more water (another pool 24 px above its top).
    Water& covered = room.Make(200, 40, 0, 0, false, 0, {40, 60});
    // This pool reaches from 25 to 55, so the point 24 px above the other's top, 60 − 24 = 36,
    // lies in its water. The room keeps it alive, so the returned reference is not needed.
    room.Make(200, 30, 0, 0, false, 0, {40, 25});
    // A new body has no earlier splash, so the cooldown cannot be what keeps this one quiet.
    Splasher t(room, Vector2(100, 62), 2.0f);
    covered.Body_OnCollision(t.Hit(covered, 5));
    EXPECT_EQ(room.scenery.ai.heard.size(), 2u) << "water 24 px above the top";
}

} // namespace
