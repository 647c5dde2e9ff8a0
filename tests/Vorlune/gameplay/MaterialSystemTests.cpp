/*
 * Checks how a surface material turns into sounds and particles: which step and impact sounds it
 * gets, which surfaces burst on contact, and what a bullet knocks off. The fixture builds a
 * particle set and a material system that reaches the set and the random source through a small
 * adapter. The adapter starts with null pointers, the state in which nothing may spawn, and
 * Running() fills them in. The tests then count the particles in the set's pools or read the
 * recorded sounds.
 */
#include "ParticleSetTestSupport.h"

#include "engine/math/EngineMath.h"
#include "materials/MaterialSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zividuz;
using namespace Zividuz::Gameplay::Testing;
using Engine::Materials::MaterialSystem;
using Scene::MaterialType;

namespace {

// Both pointers are borrowed from the fixture and start as null, which is how a test says that no
// world is running.
struct MaterialWorld : Engine::Materials::IMaterialWorld {
    Gameplay::ParticleSystemSet* set = nullptr;
    Engine::EngineRandom* random = nullptr;
    Engine::Materials::IMaterialParticles* Particles() override { return set; }
    Engine::EngineRandom* Random() override { return random; }
};

struct MaterialTest : Gameplay::Testing::ParticleSetTest {
    RecordingSounds sounds;
    MaterialWorld materialWorld;
    std::unique_ptr<MaterialSystem> materials;

    // The material system is created while the adapter still holds nulls and sees the later
    // pointers without being rebuilt, because it is given the adapter itself.
    MaterialTest()
    {
        Build();
        materials = std::make_unique<MaterialSystem>(sounds, materialWorld);
    }
    // Copies raw pointers, so it has to be called again whenever the fixture's set is replaced.
    void Running()
    {
        materialWorld.set = set.get();
        materialWorld.random = &world.Random();
    }
    // The cast only holds for descriptions whose handle points at a std::string, and the handle
    // must not be null.
    static std::string Name(const Engine::SoundDescription& d) { return *static_cast<const std::string*>(d.handle); }
};

} // namespace

TEST_F(MaterialTest, StepsAndImpactsSoundByMaterial)
{
    EXPECT_EQ(sounds.looked.size(), 20u); // looked up once, at construction
    // Steps and impacts need separate columns because they do not share a stem: BUSH_DRY steps
    // like dirt yet has an impact of its own.
    const std::tuple<MaterialType, const char*, const char*> cases[] = {
        {MaterialType::CONCRETE, "concrete_step", "bullet_impact_concrete"},
        {MaterialType::BUSH_DRY, "dirt_step", "bullet_impact_bush_dry"},
        {MaterialType::BUSH_WET, "wet_step", "bullet_impact_bush_wet"},
        {MaterialType::BLOOD_MONSTER, "blood_step", "bullet_impact_monster"},
        {MaterialType::GLASS, "glass_step", "bullet_impact_glass"},
    };
    for (const auto& [material, step, impact] : cases) {
        EXPECT_EQ(Name(materials->Footstep(material)), std::string("sounds/humans/steps/") + step);
        EXPECT_EQ(Name(materials->Impact(material)), std::string("sounds/bullet_impacts/") + impact);
    }
    materials->PlayFootstep(MaterialType::WOOD, {10, 20}, 0.5f);
    materials->PlayBulletImpactSound({3, 4}, MaterialType::METAL);
    // These two requests are expected to stay silent, so four calls leave two records, one for
    // wood and one for metal.
    materials->PlayFootstep(MaterialType::MULTICHANNEL_R, {0, 0}, 1.0f);
    materials->PlayBulletImpactSound({0, 0}, static_cast<MaterialType>(10));
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0].name, "sounds/humans/steps/wood_step");
    EXPECT_EQ(sounds.played[0].volume, 0.5f);
    EXPECT_EQ(sounds.played[1].name, "sounds/bullet_impacts/bullet_impact_metal");
    EXPECT_EQ(sounds.played[1].volume, 1.0f);
}

TEST_F(MaterialTest, ContactBurstsOnlyOnWetAndBloodySurfaces)
{
    // In the menu nothing spawns.
    materials->SpawnContactParticles(MaterialType::WET, {0, 0}, {0, -1}, 2.7f);
    Running();
    struct Case {
        MaterialType material;
        float force;
        int32_t particles;
    };
    // The WET counts fit three particles per unit of force with the fraction cut off: 0.5 gives
    // 1.5, so 1, and 2.7 gives 8.1, so 8. BLOOD fits six: 16.2, so 16.
    for (const Case& c : {Case{MaterialType::WET, 0.5f, 1}, Case{MaterialType::WET, 2.7f, 8},
                          Case{MaterialType::BUSH_WET, 1.0f, 4}, Case{MaterialType::BLOOD, 2.7f, 16},
                          Case{MaterialType::CONCRETE, 3.0f, 0}}) {
        // The pool is not cleared between cases, so each case is measured as a difference.
        const int32_t before = set->Generic().UsedParticles();
        materials->SpawnContactParticles(c.material, {5, 5}, {0, -1}, c.force);
        EXPECT_EQ(set->Generic().UsedParticles() - before, c.particles) << static_cast<int>(c.material);
    }
    // Concrete came last and added nothing, so the last used slot still belongs to the blood
    // burst.
    EXPECT_EQ(set->Generic().InherentColors()[set->Generic().UsedParticles() - 1], Framework::Color::Red());
}

TEST_F(MaterialTest, ABulletOnMetalThrowsSparksWithinOneRadianOfTheNormal)
{
    materials->SpawnBulletImpactParticles({0, 0}, {0, -1}, MaterialType::METAL);
    EXPECT_EQ(set->Sparks().UsedParticles(), 0); // no running world
    Running();
    materials->SpawnBulletImpactParticles({100, 50}, {0, -1}, MaterialType::METAL);
    auto& sparks = set->Sparks();
    ASSERT_EQ(sparks.UsedParticles(), 8);
    for (int i = 0; i < 8; ++i) {
        const Framework::Vector2 v = sparks.Velocities()[static_cast<size_t>(i)];
        // The quotient -v.Y / speed is the cosine against the normal (0, -1); a velocity of (0,
        // -3) gives 1 and an angle of 0. Rounding can push it just past 1, where acos returns NaN,
        // hence the clamp.
        const float speed = v.Length();
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 6.0f + 1e-4f);
        // The angle away from straight up, allowing the table's half step.
        const float off = std::acos(std::clamp(-v.Y / speed, -1.0f, 1.0f));
        EXPECT_LE(off, 1.0f + 0.0125f) << i;
        EXPECT_EQ(sparks.LifeMultipliers()[static_cast<size_t>(i)], 0.2f);
        EXPECT_EQ(sparks.Positions()[static_cast<size_t>(i)], Framework::Vector2(100, 50));
    }
    EXPECT_EQ(set->BulletImpactSmoke().UsedParticles(), 1);
    EXPECT_EQ(set->Smoke().UsedParticles(), 0);
}

TEST_F(MaterialTest, EachMaterialKnocksOffItsOwnDebris)
{
    Running();
    struct Case {
        MaterialType material;
        // A lambda without captures converts to this plain function pointer, so the table refers
        // to no particular set and can be reused after each rebuild.
        Gameplay::ParticleSystemSet::Pool& (*pool)(Gameplay::ParticleSystemSet&);
        int32_t chips;
        int32_t smoke;
        int32_t puffs;
    };
    using Set = Gameplay::ParticleSystemSet;
    const Case cases[] = {
        {MaterialType::DIRT, [](Set& s) -> Set::Pool& { return s.Generic(); }, 3, 0, 1},
        {MaterialType::WET, [](Set& s) -> Set::Pool& { return s.Generic(); }, 15, 0, 1},
        {MaterialType::BLOOD_MONSTER, [](Set& s) -> Set::Pool& { return s.Blood(); }, 3, 0, 0},
        // Glass throws rubble and dark smoke, not shards.
        {MaterialType::GLASS, [](Set& s) -> Set::Pool& { return s.Rubble(); }, 3, 1, 1},
        {static_cast<MaterialType>(200), [](Set& s) -> Set::Pool& { return s.Rubble(); }, 3, 1, 1},
    };
    for (const Case& c : cases) {
        // A new set for each case lets the checks use totals, and Running() has to follow so that
        // the adapter points at the new set.
        Build();
        Running();
        materials->SpawnBulletImpactParticles({0, 0}, {1, 0}, c.material);
        Set::Pool& chips = c.pool(*set);
        EXPECT_EQ(chips.UsedParticles(), c.chips) << static_cast<int>(c.material);
        EXPECT_EQ(chips.Positions()[0], Framework::Vector2(1, 0)); // one pixel out of the surface
        EXPECT_EQ(set->Smoke().UsedParticles(), c.smoke);
        EXPECT_EQ(set->BulletImpactSmoke().UsedParticles(), c.puffs);
        if (c.smoke) {
            EXPECT_EQ(set->Smoke().InherentColors()[0], Framework::Color(51, 51, 51));
        }
    }
}
