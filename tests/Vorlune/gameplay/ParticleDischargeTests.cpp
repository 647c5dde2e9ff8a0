/*
 * Checks the lightning bolts: how many particles they lay, how they fork, and what a root bolt
 * adds in shake, flash, light and smoke. Bolt() fixes the arguments that the tests do not vary,
 * and a branch of 0 means a root bolt. Spawning sets the flash and the light's place at once,
 * while the fading happens in drawing, so the flash test advances time through DrawAll().
 */
#include "ParticleSetTestSupport.h"

#include <cmath>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Particles::CPUParticleSystem;

namespace {

constexpr Color cyan(0, 255, 255);

struct DischargeTest : ParticleSetTest {
    void SetUp() override
    {
        Build();
        // Drops the light shapes recorded while the set was built, so that a test counts only
        // those from its own frames.
        world.lightShapes.clear();
    }
    void Bolt(Vector2 from, Vector2 to, int32_t length, float shake = 0.0f, int32_t branch = 0)
    {
        // The fixed (0.5, 0) is the base velocity that the fork test compares its particles with.
        set->SpawnDischarge(from, to, Vector2(1, 0), Vector2(0.5f, 0), length, 1.0f, shake, branch);
    }
};

} // namespace

TEST_F(DischargeTest, ARootBoltShakesFlashesAndSmokesAtItsTarget)
{
    // The radius is three pixels per unit of length, capped at 500: 40 gives 120, and 200 would
    // give 600 but stops at 500.
    const struct {
        int32_t length;
        float shake;
        float radius;
    } cases[] = {{40, 0.5f, 120.0f}, {200, 0.0f, 500.0f}, {0, 0.2f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        world.shakes.clear();
        set->Smoke().Clear();
        set->Discharge().Clear();
        Bolt(Vector2(10, 20), Vector2(60, 20), c.length, c.shake);
        if (c.shake > 0.0f) {
            ASSERT_EQ(world.shakes.size(), 1u);
            EXPECT_FLOAT_EQ(world.shakes[0].amplitude, c.shake * 50.0f);
            EXPECT_FLOAT_EQ(world.shakes[0].seconds, 0.3f);
        } else {
            EXPECT_TRUE(world.shakes.empty());
        }
        EXPECT_TRUE(set->IsLightningVisible());
        EXPECT_EQ(set->LightningFlash(), 1.0f);
        // The light sits where the bolt starts, while the smoke below rises where it ends.
        EXPECT_EQ(set->DischargeLightPosition(), Vector2(10, 20));
        EXPECT_EQ(set->DischargeLightRadius(), c.radius);
        ASSERT_EQ(set->Smoke().UsedParticles(), 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(set->Smoke().Positions()[static_cast<std::size_t>(i)], Vector2(60, 20));
            EXPECT_EQ(set->Smoke().InherentColors()[static_cast<std::size_t>(i)], Color(76, 76, 76));
        }
        // Forks add a random number of particles to a root bolt, so its own length is only a lower
        // bound. A length of 0 lays none but still flashes and smokes.
        if (c.length == 0)
            EXPECT_EQ(set->Discharge().UsedParticles(), 0);
        else
            EXPECT_GE(set->Discharge().UsedParticles(), c.length);
    }
}

TEST_F(DischargeTest, AForkOfAForkNeitherForksNorShakesFlashesOrSmokesAndStepsOnePixel)
{
    // A shake of 1.0 is asked for, so its absence is due to the branch depth. The length stays
    // below the pool's 500, which makes the count exact.
    Bolt(Vector2(10, 20), Vector2(60, 20), 300, 1.0f, 2);
    EXPECT_TRUE(world.shakes.empty());
    EXPECT_FALSE(set->IsLightningVisible());
    EXPECT_EQ(set->Smoke().UsedParticles(), 0);
    CPUParticleSystem& d = set->Discharge();
    ASSERT_EQ(d.UsedParticles(), 300);
    EXPECT_EQ(d.Positions()[0], Vector2(10, 20));
    for (std::size_t i = 1; i < 300; ++i) {
        EXPECT_NEAR(Vector2::Distance(d.Positions()[i], d.Positions()[i - 1]), 1.0f, 1e-4f);
        // Each velocity may stray from the base by up to 0.01; the rest of the margin is for
        // rounding.
        EXPECT_LE(Vector2::Distance(d.Velocities()[i], Vector2(0.5f, 0)), 0.01f + 1e-6f);
    }
}

TEST_F(DischargeTest, RootBoltsForkAndHeadForTheTargetAndThePoolCapsALongOne)
{
    Bolt(Vector2(0, 0), Vector2(100, 0), 100);
    CPUParticleSystem& d = set->Discharge();
    EXPECT_GT(d.UsedParticles(), 100); // about five forks of fifty
    set->Discharge().Clear();
    Bolt(Vector2(0, 0), Vector2(0, 5000), 2000);
    EXPECT_EQ(d.UsedParticles(), 500);
}

TEST_F(DischargeTest, ABoltOfOneAndAPointBlankBoltStayFinite)
{
    for (const int32_t length : {1, 2, 60}) {
        SCOPED_TRACE(length);
        set->Discharge().Clear();
        // Start and target are the same, so there is no direction to normalise, and a length of 1
        // leaves no step between particles. Either could turn a careless division into NaN or
        // infinity.
        Bolt(Vector2(30, 30), Vector2(30, 30), length);
        CPUParticleSystem& d = set->Discharge();
        ASSERT_GE(d.UsedParticles(), length);
        for (int32_t i = 0; i < d.UsedParticles(); ++i) {
            const Vector2 p = d.Positions()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << i;
        }
    }
}

TEST_F(DischargeTest, TheFlashShinesCyanForAFewFramesAtTheLastBoltsPlace)
{
    Bolt(Vector2(10, 20), Vector2(60, 20), 10);
    // The second bolt takes over the one shared light, so its place and its radius of 3 * 30 = 90
    // are the ones that shine.
    Bolt(Vector2(200, 100), Vector2(260, 100), 30);
    world.shines.clear();
    DrawAll(166'667); // 1/60 s
    ASSERT_EQ(world.shines.size(), 1u);
    EXPECT_EQ(world.shines[0].light, set->DischargeLight());
    EXPECT_EQ(world.shines[0].position, Vector2(200, 100));
    EXPECT_EQ(world.shines[0].color, cyan);
    ASSERT_EQ(world.lightShapes.size(), 1u);
    EXPECT_FLOAT_EQ(world.lightShapes[0].radius, 90.0f);
    EXPECT_FLOAT_EQ(world.lightShapes[0].intensity, 2.0f);
    // The flash loses 20 per second. The frame shines at the old strength first, so the intensity
    // is still 2.0 while the flash is already at 0.667.
    EXPECT_NEAR(set->LightningFlash(), 1.0f - 20.0f / 60.0f, 1e-4f);
    for (int frame = 0; frame < 5; ++frame)
        DrawAll(166'667);
    // 0.05 s: three frames shine at falling strength, then the flash is over.
    EXPECT_EQ(world.shines.size(), 3u);
    ASSERT_EQ(world.lightShapes.size(), 3u);
    // The three intensities are 2.0, 1.333 and 0.667, and the last one is checked here.
    EXPECT_NEAR(world.lightShapes[2].intensity, 2.0f * (1.0f - 40.0f / 60.0f), 1e-4f);
    EXPECT_FALSE(set->IsLightningVisible());
    EXPECT_EQ(set->LightningFlash(), 0.0f);
}
