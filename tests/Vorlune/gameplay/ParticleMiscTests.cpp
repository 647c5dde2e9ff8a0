/*
 * Checks the bubble, rubble and glass shard effects of the particle set through whole steps and
 * frames, with one direct test of the bubble scale curve. The fixture tests place a particle,
 * overwrite its randoms or script the rays it meets, run Step, and then read back the pools, the
 * water's waves or the recorded stamps. A particle that ends in one step can stay counted until
 * the next step removes it, which is why some tests step twice. Draw passes move the ages on, so
 * the popping test draws a frame before it reads a scale.
 */
#include "ParticleSetTestSupport.h"

#include "engine/math/EngineMath.h"
#include "physics/bodies/WaterBody.h"

#include <cmath>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Engine::EngineMath;
using Zividuz::Particles::CPUParticleSystem;
using Zividuz::Physics::Bodies::WaterBody;

namespace {

struct MiscTest : ParticleSetTest {
    void SetUp() override { Build(); }
    // The surface lies at centre.Y - height / 2, so centre 100 and height 64 put it at 68. The
    // physical point is owned by world.points, which outlives the water because the fixture's own
    // members are destroyed before those of its base. A second call replaces the first body.
    WaterBody& AddWater(Vector2 centre, float width, float height)
    {
        world.points.push_back(std::make_unique<Zividuz::Physics::PhysicalPoint>(centre, 1.0f, 1.0f, 0.0f));
        water = std::make_unique<WaterBody>(&world.physics, world.points.back().get(), width, height);
        water->collisionFlags = CollisionMask::WATER;
        water->Activate();
        return *water;
    }
    // A bubble with its life and direction randoms chosen.
    void Bubble(Vector2 p, Vector2 v, float lifeRandom)
    {
        CPUParticleSystem& b = set->Bubbles();
        b.AddParticle(p, v, 0.0f, nullptr, 1.0f);
        // A new particle takes the slot at the end of the used range, so its index is known only
        // after the add, and its randoms are overwritten there.
        const auto k = static_cast<std::size_t>(b.UsedParticles() - 1);
        b.LifeRandoms()[k] = lifeRandom;
        b.DirectionRandoms()[k] = 0.5f;
    }
    static bool Splashed(const WaterBody& w)
    {
        // Still water has wave points of exactly zero, so a single other height is enough to show
        // a splash.
        for (float h : w.wavePoints)
            if (h != 0.0f)
                return true;
        return false;
    }
    std::unique_ptr<WaterBody> water;
};

} // namespace

TEST(BubbleDepthScale, GrowsOverTheFirstFifthAndScalesByTheSlotsDepthFactor)
{
    // The expected scale is min(1, time / 0.2) * (0.3 + 0.3 * random) * inv[slot]. Slot 0 is half
    // grown, 0.5 * 0.3 * 1 = 0.15; slot 1 is fully grown, 0.6 * 0.5 = 0.3; slot 2 gives 0.45 *
    // 0.25 = 0.1125.
    std::vector<float> inv{1.0f, 0.5f, 0.25f};
    ParticleSystemSet::BubbleDepthScaleCurve curve(inv);
    std::vector<Vector2> out(3);
    const std::vector<float> random{0.0f, 1.0f, 0.5f};
    const std::vector<float> times{0.1f, 0.5f, 1.0f};
    TestSupport::ManualEngineTime clock;
    Zividuz::Engine::EngineRandom r(1);
    std::vector<RaycastResult> results;
    ScriptRaycaster raycaster;
    CPUParticleSystem pool(Zividuz::Particles::ParticleGame(clock, r, raycaster), results, 3);
    curve.ComputeForAll(pool, out, random, times, 3);
    EXPECT_FLOAT_EQ(out[0].X, 0.5f * 0.3f * 1.0f);
    EXPECT_FLOAT_EQ(out[1].X, 1.0f * 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(out[2].Y, 1.0f * 0.45f * 0.25f);
    for (const Vector2 v : out)
        EXPECT_EQ(v.X, v.Y);
}

TEST_F(MiscTest, ABubbleRisingFromTwentyPixelsSplashesOnceNearTheSurface)
{
    WaterBody& pool = AddWater(Vector2(100, 100), 64, 64); // surface at y = 68
    Bubble(Vector2(100, 88), Vector2(0, -0.5f), 0.5f);
    int splashes = 0;
    float depthAtSplash = 0.0f;
    for (int n = 0; n < 60 && set->Bubbles().UsedParticles() > 0; ++n) {
        Step();
        // A bubble removed in this step leaves no live slot 0 to measure, so the loop ends before
        // its position is read.
        if (set->Bubbles().UsedParticles() == 0)
            break;
        if (Splashed(pool)) {
            ++splashes;
            // Depth is counted downwards from the surface: a bubble at Y = 73 is 5 pixels deep,
            // just inside the 5.1 allowed below.
            depthAtSplash = set->Bubbles().Positions()[0].Y - 68.0f;
            EXPECT_GT(set->BubbleInvDepth()[0], 0.5f);
            // The waves are flattened so that the next pass counts a new splash and not what is
            // left of this one.
            pool.ClearWaves();
        }
    }
    EXPECT_EQ(splashes, 1);
    EXPECT_LT(depthAtSplash, 5.1f);
    EXPECT_GT(set->BubbleInvDepth()[0], 0.5f);
}

TEST_F(MiscTest, BubblesLeavingTheWaterMostlyDieTheRareOneFloatsSlowingAndGrowing)
{
    Bubble(Vector2(300, 100), Vector2(0.5f, -1.0f), 0.5f);
    Bubble(Vector2(300, 100), Vector2(0.5f, -1.0f), 0.05f);
    // Marks slot 1, so that after the removal the survivor's depth factor can be told from the
    // dead bubble's.
    set->BubbleInvDepth()[1] = 0.3f;
    Step();
    // Out of the water a life random of 0.5 dooms the bubble and 0.05 spares it, but the doomed
    // one still counts until the next step.
    EXPECT_EQ(set->Bubbles().UsedParticles(), 2);
    Step(); // the first dies in this step's removal
    ASSERT_EQ(set->Bubbles().UsedParticles(), 1);
    EXPECT_EQ(set->Bubbles().LifeRandoms()[0], 0.05f);
    // Moved once per step (the pool is updated once), slowed by 2 % twice.
    EXPECT_FLOAT_EQ(set->Bubbles().Positions()[0].X, 301.0f);
    // The second move is already slowed: 100 - 1 - 0.98 = 98.02. The X above is two full moves of
    // 0.5, so the 2 % comes off the vertical speed alone.
    EXPECT_FLOAT_EQ(set->Bubbles().Positions()[0].Y, 100.0f - 1.0f - 0.98f);
    EXPECT_FLOAT_EQ(set->Bubbles().Velocities()[0].Y, -1.0f * 0.98f * 0.98f);
    // Its depth factor moved with it into the dead bubble's slot.
    EXPECT_FLOAT_EQ(set->BubbleInvDepth()[0], 0.3f + 0.002f);
}

TEST_F(MiscTest, APoppingBubbleWithLifeRandomBelowPointTwoLeavesARingOfEight)
{
    // The two values lie on either side of the 0.2 limit. Both run in one fixture, so the pools
    // are emptied at the start of each pass.
    for (const float l : {0.15f, 0.25f}) {
        SCOPED_TRACE(l);
        set->Bubbles().Clear();
        set->Generic().Clear();
        set->BubbleInvDepth()[0] = 1.0f;
        Bubble(Vector2(300, 100), Vector2(0, 0), l);
        DrawAll(4'000'000);
        // Scale and position are taken before the kill, because the ring's radius of 8 * k depends
        // on the bubble's size when it pops.
        const float k = set->Bubbles().Scale()[0].X;
        EXPECT_GT(k, 0.0f);
        const Vector2 p = set->Bubbles().Positions()[0];
        set->Bubbles().KillParticle(0);
        Step();
        CPUParticleSystem& g = set->Generic();
        if (l > 0.2f) {
            EXPECT_EQ(g.UsedParticles(), 0);
            continue;
        }
        ASSERT_EQ(g.UsedParticles(), 8);
        for (int j = 0; j < 8; ++j) {
            const auto i = static_cast<std::size_t>(j);
            // The angles run 1, 33, 65 and so on to 225, eight equal steps of the lookup tables,
            // in the order in which the droplets sit in the pool.
            const int32_t q = 32 * j + 1;
            const Vector2 u(EngineMath::QuickCos(q), EngineMath::QuickSin(q));
            // The pool has moved each droplet once and pulled it by gravity.
            const Vector2 v = g.Velocities()[i];
            EXPECT_NEAR(v.X, 1.5f * u.X, 1e-4f);
            EXPECT_NEAR(v.Y, 1.5f * u.Y, 1e-4f);
            EXPECT_EQ(g.InherentColors()[i], Color(127, 127, 127, 127));
            EXPECT_FLOAT_EQ(g.LifeMultipliers()[i], 0.15f);
            // StartPositions keeps the place of birth, so this check holds however far a droplet
            // has moved since.
            const Vector2 start = p + 8.0f * k * u;
            EXPECT_NEAR(g.StartPositions()[i].X, start.X, 1e-4f);
            EXPECT_NEAR(g.StartPositions()[i].Y, start.Y, 1e-4f);
        }
    }
}

TEST_F(MiscTest, RubbleOnASurfaceOrPlatformIsPaintedInItsOwnColourWithoutFilth)
{
    for (const bool onPlatform : {true, false}) {
        SCOPED_TRACE(onPlatform);
        world.stamps.clear();
        set->Rubble().AddParticle(Vector2(100, 100), Vector2(0, 0), Color(90, 80, 70), 0.0f, nullptr, 1.0f);
        DrawAll();
        const Zividuz::Graphics::Sprite* sprite = set->Rubble().Animations()[0];
        ASSERT_NE(sprite, nullptr);
        // A platform answers only a ray whose mask takes platforms in.
        world.raycaster.script = [onPlatform](const Zividuz::Engine::Segment& ray, CollisionMask mask,
                                              std::vector<RaycastResult>& out) {
            // The hit lies at the ray's end, and 16 is the squared length of the 4 pixel ray
            // checked below. Without a platform nothing is hit and no stamp is left.
            if (onPlatform && Zividuz::Physics::Meets(mask, CollisionMask::LEVEL_PLATFORM))
                out.push_back(Hit(ray.end, Vector2(0, -1), 16.0f));
        };
        set->Rubble().KillParticle(0);
        Step();
        world.raycaster.script = nullptr;
        EXPECT_EQ(world.raycaster.casts.back().ray.end - world.raycaster.casts.back().ray.start, Vector2(0, 4));
        if (onPlatform) {
            ASSERT_EQ(world.stamps.size(), 1u);
            EXPECT_EQ(world.stamps[0].layer, ParticleLayer::FOREGROUND);
            EXPECT_EQ(world.stamps[0].color, Color(90, 80, 70));
            EXPECT_EQ(world.stamps[0].mode, LayerStampMode::NORMAL);
        } else {
            EXPECT_TRUE(world.stamps.empty());
        }
        EXPECT_TRUE(world.filth.empty());
    }
}

TEST_F(MiscTest, AGlassShardShattersOnAPlatformIntoSixteenFragmentsAtHalfItsColour)
{
    set->GlassShards().AddParticle(Vector2(100, 100), Vector2(0, 2), Color(200, 100, 50, 255), 0.0f, nullptr, 1.0f);
    world.raycaster.script = [](const Zividuz::Engine::Segment& ray, CollisionMask mask,
                                std::vector<RaycastResult>& out) {
        EXPECT_EQ(static_cast<uint64_t>(mask), 0x81051u);
        if (Zividuz::Physics::Meets(mask, CollisionMask::LEVEL_PLATFORM))
            out.push_back(Hit(ray.end, Vector2(0, -1), 1.0f));
    };
    Step();
    world.raycaster.script = nullptr;
    CPUParticleSystem& g = set->Generic();
    ASSERT_EQ(g.UsedParticles(), 16);
    const Vector2 at = g.StartPositions()[0];
    // Each colour channel is halved and cut to a whole number: 200, 100, 50 and 255 become 100,
    // 50, 25 and 127. A velocity within 1.5 of (0, -1.5) has a Y between -3 and 0, so no fragment
    // heads down into the platform.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(g.InherentColors()[i], Color(100, 50, 25, 127));
        EXPECT_FLOAT_EQ(g.LifeMultipliers()[i], 0.5f);
        EXPECT_EQ(g.StartPositions()[i], at);
        // Velocity random 1.5 around 1.5 n: up and off the platform, no faster than 3.
        EXPECT_LE(Vector2::Distance(g.Velocities()[i], Vector2(0, -1.5f)), 1.5f + 1e-4f);
    }
    // The shard that shattered is still in its pool after the first step; this one takes it out.
    Step();
    EXPECT_EQ(set->GlassShards().UsedParticles(), 0);
    // Sprite-less fragments are drawn as lines in their colour.
    DrawAll();
    EXPECT_EQ(pixels.BuffCount(), 16);
}

TEST_F(MiscTest, EffectsHaveTheirMasksAndBubblesCastNoRays)
{
    EXPECT_EQ(set->Rubble().raycastMask, CollisionMask::LEVEL_ALL);
    EXPECT_EQ(set->Gibs().raycastMask, CollisionMask::LEVEL_ALL);
    EXPECT_EQ(static_cast<uint64_t>(set->GlassShards().raycastMask), 0x81051u);
    EXPECT_EQ(set->Bubbles().raycastMask, CollisionMask::LEVEL_ALL);
    // Bubbles carry a mask like the other effects, so the proof needs a live one: a life random of
    // 0.05 lets it last out of the water, and still the cast list stays empty.
    Bubble(Vector2(300, 100), Vector2(0, 3), 0.05f);
    Step();
    EXPECT_TRUE(world.raycaster.casts.empty());
}
