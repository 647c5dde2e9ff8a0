/*
 * Checks the particle set as a whole: what its construction asks of the world, the order in which
 * pools are updated and drawn, the flames' shared helpers, and that a busy scene runs without
 * allocating. A table of pool accessors lets the construction and order tests visit the same
 * pools. Order is made visible by giving each pool a curve that writes the pool's name to a log.
 * Tests call Build themselves, since some of them change the world first. The static helpers need
 * no world and are tested without the fixture.
 */
#include "ParticleSetTestSupport.h"
#include "alloc/AllocationCounter.h"

#include <cmath>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Engine::Interface;
using Zividuz::Particles::CPUParticleSystem;

namespace {

// Holds a pointer to the accessor and not to a pool, because the pools exist only once a test has
// called Build. It is called as (set.get()->*pool)(); a unique_ptr has no ->* of its own, hence
// the get().
struct NamedPool {
    const char* name;
    CPUParticleSystem& (ParticleSystemSet::*pool)();
    int32_t capacity;
};

// Every pool with an accessor, with its capacity.
const NamedPool pools[] = {
    {"blood", &ParticleSystemSet::Blood, 1000},
    {"gibs", &ParticleSystemSet::Gibs, 5000},
    {"discharge", &ParticleSystemSet::Discharge, 500},
    {"sparks", &ParticleSystemSet::Sparks, 1000},
    {"flamePilots", &ParticleSystemSet::FlamePilots, 100},
    {"flames", &ParticleSystemSet::Flames, 5000},
    {"flameSparks", &ParticleSystemSet::FlameSparks, 5000},
    {"smoke", &ParticleSystemSet::Smoke, 5000},
    {"pressurizedSmoke", &ParticleSystemSet::PressurizedSmoke, 1000},
    {"nuclear", &ParticleSystemSet::Nuclear, 500},
    {"bubbles", &ParticleSystemSet::Bubbles, 1000},
    {"rubble", &ParticleSystemSet::Rubble, 5000},
    {"waterSplash", &ParticleSystemSet::WaterSplash, 500},
    {"generic", &ParticleSystemSet::Generic, 1000},
    {"glassShards", &ParticleSystemSet::GlassShards, 500},
    {"bullets", &ParticleSystemSet::Bullets, 500},
    {"buckshot", &ParticleSystemSet::Buckshot, 500},
    {"bulletImpactSmoke", &ParticleSystemSet::BulletImpactSmoke, 200},
    {"casings", &ParticleSystemSet::Casings, 500},
    {"shotgunShells", &ParticleSystemSet::ShotgunShells, 500},
    {"minigunFlameCone", &ParticleSystemSet::MinigunFlameCone, 50},
    {"machineGunFlameCone", &ParticleSystemSet::MachineGunFlameCone, 50},
    {"pistolFlameCone", &ParticleSystemSet::PistolFlameCone, 50},
};

} // namespace

TEST_F(ParticleSetTest, BuildsEveryPoolWithItsCapacityThePilotLightsAndASeedFromTheWorld)
{
    // A second generator with the world's seed of 77 gives the first number the world will hand
    // out. The match requires the set to draw its flame seed before anything else draws from that
    // generator.
    const uint32_t expectedSeed = static_cast<uint32_t>(Zividuz::Engine::EngineRandom(77).Next());
    Build();
    for (const NamedPool& p : pools) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ((set.get()->*p.pool)().MaxParticles(), p.capacity);
    }
    // The 100 pilot lights, then the discharge light.
    ASSERT_EQ(world.lightSetups.size(), 101u);
    // The discharge light is made last, so it is at the back of the list and has the number 1000 +
    // 101 = 1101.
    const ParticleLightSetup& flash = world.lightSetups.back();
    EXPECT_EQ(flash.radius, 500.0f);
    EXPECT_EQ(flash.bleeding, 16.0f);
    EXPECT_TRUE(flash.castsShadows);
    EXPECT_EQ(flash.intensity, 2.0f);
    EXPECT_EQ(flash.vertices, 63);
    EXPECT_EQ(flash.color, Color(0, 255, 255));
    EXPECT_EQ(set->DischargeLight(), 1101);
    // With the discharge light taken off, the list holds just the pilot lights, which share one
    // setup.
    world.lightSetups.pop_back();
    for (const ParticleLightSetup& light : world.lightSetups) {
        EXPECT_EQ(light.radius, 130.0f);
        EXPECT_EQ(light.bleeding, 64.0f);
        EXPECT_FALSE(light.castsShadows);
        EXPECT_EQ(light.intensity, 1.0f);
        EXPECT_EQ(light.vertices, 6);
    }
    // Pilot lights are made in slot order, so slot 0 has the first number, 1001, and slot 99 the
    // hundredth, 1100.
    EXPECT_EQ(set->PilotLight(0), 1001);
    EXPECT_EQ(set->PilotLight(99), 1100);
    EXPECT_EQ(set->FlameSeed(), expectedSeed);
    // The casing sound is looked up before the shell sound, both before the flame sounds.
    EXPECT_EQ(world.sounds.looked,
              (std::vector<std::string>{"sounds/particles/brass_case", "sounds/particles/12gauge",
                                        "sounds/weapons/single_flame", "sounds/water/fire_water_contact"}));
}

TEST_F(ParticleSetTest, AZeroSeedFromTheWorldBecomesOne)
{
    // Zero has to be replaced because an xorshift maps it to itself, and each later roll would
    // then be 0. From 1 the first step already gives 270369.
    struct ZeroRandom : Zividuz::Engine::EngineRandom {
        ZeroRandom() : EngineRandom(1) {}
        int32_t Next() noexcept override { return 0; }
    };
    // The generator is swapped before Build, because the seed is drawn during construction.
    world.random = std::make_unique<ZeroRandom>();
    Build();
    EXPECT_EQ(set->FlameSeed(), 1u);
}

TEST_F(ParticleSetTest, AMissingCollectionStopsConstructionNamingIt)
{
    world.collections.erase("Particles/flame_pilot");
    try {
        Build();
        // Reached only if nothing was thrown. When the constructor throws, the assignment in Build
        // does not happen and set stays null.
        FAIL() << "built without a collection";
    } catch (const Zividuz::Engine::KeyNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("Particles/flame_pilot"), std::string::npos);
    }
}

TEST(ParticleSystemSetStatics, DirectionsAccelerationsAndConstants)
{
    // The directions are expected at unit length, so that using one as a rotation turns a velocity
    // without stretching it. For (1, 0.4) the length is about 1.077, which gives roughly (0.928,
    // 0.371).
    auto unit = [](float x, float y) {
        const float l = std::sqrt(x * x + y * y);
        return Vector2(x / l, y / l);
    };
    const std::pair<Vector2, Vector2> directions[] = {
        {ParticleSystemSet::flameVortexDirectionA, unit(1, 0.03f)},
        {ParticleSystemSet::flameVortexDirectionB, unit(1, 0.06f)},
        {ParticleSystemSet::flameSparkVortexDirection, unit(1, 0.4f)},
        {ParticleSystemSet::pressurizedSmokeVortexDirection, unit(1, 0.1f)},
    };
    for (const auto& [got, expected] : directions) {
        EXPECT_FLOAT_EQ(got.X, expected.X);
        EXPECT_FLOAT_EQ(got.Y, expected.Y);
    }
    // Y grows downwards, so the positive value pulls the pilots down, while the flames, their
    // sparks and the pressurized smoke are driven up.
    EXPECT_FLOAT_EQ(ParticleSystemSet::flamePilotAcceleration.Y, 0.016f);
    EXPECT_FLOAT_EQ(ParticleSystemSet::flameAcceleration.Y, -0.064f);
    EXPECT_FLOAT_EQ(ParticleSystemSet::flameSparkAcceleration.Y, -0.032f);
    EXPECT_FLOAT_EQ(ParticleSystemSet::pressurizedSmokeAcceleration.Y, -0.024f);
    for (Vector2 a : {ParticleSystemSet::flamePilotAcceleration, ParticleSystemSet::flameAcceleration,
                      ParticleSystemSet::flameSparkAcceleration, ParticleSystemSet::pressurizedSmokeAcceleration})
        EXPECT_EQ(a.X, 0.0f);
    EXPECT_EQ(ParticleSystemSet::flameMask, 0x10A046u);
    EXPECT_FLOAT_EQ(ParticleSystemSet::flameSparksFramerateThreshold, 0.0181818f);
}

TEST_F(ParticleSetTest, UpdateRunsFireWeaponsBloodDischargeAndMiscellaneousInOrder)
{
    Build();
    std::vector<std::string> log;
    for (const NamedPool& p : pools) {
        CPUParticleSystem& pool = (set.get()->*p.pool)();
        // The acceleration curve is evaluated while a pool is updated, so its log entry marks the
        // pool's turn. The curves keep a reference to this local log, so the set must not be
        // stepped after the test body ends.
        pool.SetAccelerationCurve(std::make_shared<NamedCurve<Vector2>>(log, p.name, Vector2(0, 0)));
        pool.AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 10.0f);
    }
    set->Update();
    // Comparing the whole list also proves that each pool in the table is updated exactly once. A
    // pool added to the set needs its place here as well as in the table.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "sparks", "flames", "flameSparks", "flamePilots", "smoke", "pressurizedSmoke", "nuclear",
                       "bullets", "buckshot", "casings", "shotgunShells", "machineGunFlameCone", "pistolFlameCone",
                       "minigunFlameCone", "bulletImpactSmoke", "blood", "gibs", "discharge", "rubble", "waterSplash",
                       "generic", "glassShards", "bubbles"}));
}

TEST_F(ParticleSetTest, DrawPassesSetTheirStateAndDrawTheirPoolsInOrder)
{
    Build();
    std::vector<std::string> log;
    // The batches and the curves set further down write to the same log, which is what shows each
    // pool between the right pair of begin and end calls.
    RecordingBatches batches(log, Batches());
    // Empty pools: only the passes' own calls.
    set->DrawSmoke(batches);
    set->Draw(batches);
    set->DrawAdditive(batches);
    // Each pass puts back the state it changed: smoke returns from linear to point sampling, and
    // the additive pass from additive to alpha blending. Later drawing relies on finding those
    // defaults.
    EXPECT_EQ(log, (std::vector<std::string>{"LinearClamp", "BeginFastSprite", "EndFastSprite", "PointClamp",
                                             "BeginFastSpritePixel", "EndFastSpritePixel", "Additive",
                                             "BeginFastSpritePixel", "EndFastSpritePixel", "AlphaBlend"}));

    for (const NamedPool& p : pools) {
        CPUParticleSystem& pool = (set.get()->*p.pool)();
        // The colour curve is evaluated during drawing, so it marks a pool's place in a pass as
        // the acceleration curve does in an update.
        pool.SetColorCurve(std::make_shared<NamedCurve<Color>>(log, p.name, Color::White()));
        pool.AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 10.0f);
    }
    // Drops the entries of the empty passes, so that the comparison below starts from a fresh log.
    log.clear();
    set->DrawSmoke(batches);
    set->Draw(batches);
    set->DrawAdditive(batches);
    // The 23 pools are split 4, 7 and 12 over the smoke, normal and additive passes, each pool
    // appearing once.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "LinearClamp", "BeginFastSprite", "smoke", "pressurizedSmoke", "nuclear", "bulletImpactSmoke",
                       "EndFastSprite", "PointClamp", "BeginFastSpritePixel", "rubble", "generic", "glassShards",
                       "casings", "shotgunShells", "blood", "gibs", "EndFastSpritePixel", "Additive",
                       "BeginFastSpritePixel", "flameSparks", "sparks", "flames", "flamePilots", "bullets",
                       "buckshot", "machineGunFlameCone", "pistolFlameCone", "minigunFlameCone", "discharge",
                       "waterSplash", "bubbles", "EndFastSpritePixel", "AlphaBlend"}));
}

TEST(ParticleSystemSetConvection, TurnsByTheDirectionAsTheParticleAgesAndAccelerates)
{
    const Vector2 d = ParticleSystemSet::flameSparkVortexDirection;
    const Vector2 a(0.0f, -0.5f);
    const Vector2 v0(2.0f, 0.0f);
    struct Case {
        float random, age;
    };
    // The cases cover both ends of the random, its middle, a quarter of the age, and age 0, where
    // the turn has no effect at all.
    for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{0.0f, 0.25f}, Case{0.2f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "random " << c.random << " age " << c.age);
        // Slot 0 holds a marker value. It has to come out unchanged, which shows that the function
        // writes to the given index and nowhere else.
        std::vector<Vector2> velocities{Vector2(9, 9), v0};
        const std::vector<float> times{0.0f, c.age};
        const std::vector<float> randoms{0.0f, c.random};
        ParticleSystemSet::ProcessSingleParticleConvection(d, a, times, velocities, randoms, 1);
        // The random scales the sideways part of the direction from +1 at 0, through 0 at 0.5, to
        // -1 at 1. The result is normalised so that it acts as a pure rotation.
        const Vector2 e = Vector2::Normalize(Vector2(d.X, d.Y * (1.0f - 2.0f * c.random)));
        const Vector2 turned(v0.X * e.X - v0.Y * e.Y, v0.Y * e.X + v0.X * e.Y);
        // The turn is blended in by age, on top of the acceleration and a drag of 1 %. For random
        // 0 and age 1, (2, 0) turns to about (1.857, 0.743), so the result is 2 - 0.02 - 0.143 =
        // 1.837 in X and -0.5 + 0.743 = 0.243 in Y.
        const Vector2 expected = v0 + a - 0.01f * v0 + c.age * (turned - v0);
        EXPECT_FLOAT_EQ(velocities[1].X, expected.X);
        EXPECT_FLOAT_EQ(velocities[1].Y, expected.Y);
        EXPECT_EQ(velocities[0], Vector2(9, 9));
    }
    // Random 0.5 leaves the course unbent: only the acceleration and the drag act.
    std::vector<Vector2> velocities{v0};
    ParticleSystemSet::ProcessSingleParticleConvection(d, Vector2(0, 0), std::vector<float>{1.0f}, velocities,
                                                       std::vector<float>{0.5f}, 0);
    // With no turn and no acceleration just the drag is left: 2 - 0.01 * 2 = 1.98.
    EXPECT_FLOAT_EQ(velocities[0].X, 1.98f);
    EXPECT_EQ(velocities[0].Y, 0.0f);
    // r = 0 and r = 1 turn by the same angle in opposite senses.
    std::vector<Vector2> up{v0}, down{v0};
    ParticleSystemSet::ProcessSingleParticleConvection(d, Vector2(0, 0), std::vector<float>{1.0f}, up,
                                                       std::vector<float>{0.0f}, 0);
    ParticleSystemSet::ProcessSingleParticleConvection(d, Vector2(0, 0), std::vector<float>{1.0f}, down,
                                                       std::vector<float>{1.0f}, 0);
    // The sign is checked before the mirror comparison, which two results of zero would also pass.
    EXPECT_GT(up[0].Y, 0.0f);
    EXPECT_FLOAT_EQ(up[0].Y, -down[0].Y);
}

TEST_F(ParticleSetTest, ChildEmissionWaitsForAgeAndFrameAndPlaysOneSoundInEight)
{
    Build();
    CPUParticleSystem& parent = set->FlamePilots();
    CPUParticleSystem& child = set->Flames();
    Target owner(0);
    parent.AddParticle(Vector2(50, 50), Vector2(3, 4), 0.0f, &owner, 1.0f);
    const Zividuz::Engine::SoundDescription sound = world.sounds.FindSoundDescription("birth");
    int32_t counter = 0;

    struct Case {
        float age;
        uint64_t frame;
        uint64_t emitBits;
        bool emits;
    };
    // The parent has index 0 here. Age 0.15 is still too young and 0.16 is old enough. The frame
    // must have none of the emit bits set: with bits 3 frames 0 and 4 pass, while with bits 1
    // frame 2 passes and 3 does not.
    const Case cases[] = {{0.15f, 0, 3, false}, {0.16f, 0, 3, true},  {0.5f, 1, 3, false}, {0.5f, 2, 3, false},
                          {0.5f, 4, 3, true},   {0.5f, 2, 1, true},   {0.5f, 3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << " frame " << c.frame << " bits " << c.emitBits);
        world.frameCounter = c.frame;
        // The pool keeps its children from case to case, so the difference is checked and not the
        // total.
        const int32_t before = child.UsedParticles();
        EXPECT_EQ(set->SpawnChildParticles(parent, 0, counter, c.age, c.emitBits, 7, &child, sound, 1.0f), c.emits);
        EXPECT_EQ(child.UsedParticles() - before, c.emits ? 1 : 0);
    }
    // Age and frame would allow a child here, so the refusal comes from the null child pool.
    EXPECT_FALSE(set->SpawnChildParticles(parent, 0, counter, 0.5f, 3, 7, nullptr, sound, 1.0f));

    // One pixel behind the parent, 0.7 of its velocity with a jitter within 0.7, its owner.
    const Vector2 p = child.Positions()[0];
    // The parent's velocity (3, 4) has length 5 and direction (0.6, 0.8). One pixel back from (50,
    // 50) is therefore (49.4, 49.2).
    EXPECT_FLOAT_EQ(p.X, 50.0f - 0.6f);
    EXPECT_FLOAT_EQ(p.Y, 50.0f - 0.8f);
    // 0.7 * (3, 4) is (2.1, 2.8), and what remains after taking it off is the random part, whose
    // length is bounded.
    const Vector2 jitter = child.Velocities()[0] - Vector2(2.1f, 2.8f);
    EXPECT_LE(jitter.Length(), 0.7f + 1e-5f);
    EXPECT_EQ(child.UserData()[0].Value(), &owner);

    // The sound: (index + counter) & 7 == 0, the counter running modulo 7.
    world.sounds.played.clear();
    world.frameCounter = 0;
    // The cases above have moved the counter and may have played sounds, so both are reset before
    // the rhythm is measured.
    counter = 0;
    int played = 0;
    std::vector<int32_t> counters;
    for (int k = 0; k < 56; ++k) {
        const std::size_t before = world.sounds.played.size();
        // The frame stays at 0 and the age at 0.5, so each of the 56 calls makes a child and moves
        // the counter on.
        set->SpawnChildParticles(parent, 0, counter, 0.5f, 3, 7, &child, sound, 1.0f);
        played += static_cast<int>(world.sounds.played.size() - before);
        counters.push_back(counter);
    }
    EXPECT_EQ(played, 8); // counter 0 once per 7 children
    // The counter is advanced after the sound is decided: the first child plays at 0 and leaves 1,
    // and the seventh brings it from 6 back to 0. Running 0 to 6 eight times gives the 8 sounds.
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[6], 0);
    EXPECT_EQ(world.sounds.played.front().name, "birth");
    EXPECT_EQ(world.sounds.played.front().volume, 1.0f);
}

TEST_F(ParticleSetTest, AChildOfAParentAtRestStartsAtItsPosition)
{
    Build();
    CPUParticleSystem& parent = set->Flames();
    parent.AddParticle(Vector2(20, 30), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    int32_t counter = 0;
    // A parent at rest has no direction to step back along, so the child starts exactly on it and
    // moves by the jitter alone. The empty sound description keeps the call silent even though the
    // counter is 0.
    ASSERT_TRUE(set->SpawnChildParticles(parent, 0, counter, 0.7f, 1, 3, &set->FlameSparks(), {}, 1.5f));
    EXPECT_EQ(set->FlameSparks().Positions()[0], Vector2(20, 30));
    EXPECT_LE(set->FlameSparks().Velocities()[0].Length(), 0.7f + 1e-5f);
    EXPECT_TRUE(world.sounds.played.empty());
}

TEST_F(ParticleSetTest, SmokeDiceIsTheXorshiftOfTheSeed)
{
    Build();
    // The local copy is stepped beside the set's own seed. As the two must agree after each roll,
    // one roll may advance the seed once and no more.
    uint32_t seed = set->FlameSeed();
    int above = 0;
    for (int k = 0; k < 1000; ++k) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const float roll = set->RollSmokeDice();
        // Dividing by 2 to the power 32 brings the seed into the range from 0 to 1. The division
        // is done in double and narrowed afterwards, and the exact comparison depends on that
        // order.
        EXPECT_EQ(roll, static_cast<float>(seed / 4294967296.0));
        EXPECT_EQ(set->FlameSeed(), seed);
        above += roll > 0.9f ? 1 : 0;
    }
    // About a tenth of the rolls should exceed 0.9, so 100 out of 1000. The bounds are wide, and
    // with a fixed seed the outcome is the same in each run.
    EXPECT_GT(above, 60);
    EXPECT_LT(above, 140);
}

namespace {

// Takes the flushed sheets and lines and just counts them, so that a flush costs no memory while
// the test can still see that drawing took place.
class NullRenderer : public Zividuz::Graphics::BatchRenderer {
public:
    void DrawSheet(const Zividuz::Graphics::FastSpriteBatch::SpriteSheet&) override { ++draws; }
    void DrawLines(const Zividuz::Graphics::PixelBatch&) override { ++draws; }
    int draws = 0;
};

} // namespace

TEST_F(ParticleSetTest, AFireAndGunfireSceneAllocatesNothingPerStepOrFrame)
{
    Build();
    // Batches that draw into nothing, so full queues flush without copies.
    NullRenderer nothing;
    Zividuz::Graphics::FastSpriteBatch fast{nothing, layers};
    Zividuz::Graphics::PixelBatch lines{nothing, nullptr, layers};
    // The collections are moved to a sheet of the local batch, so their sprites are queued there
    // and flushed into the null renderer.
    auto& quietSheet = fast.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED);
    for (auto& [name, collection] : world.collections)
        collection->SetSpriteSheet(&quietSheet);
    // Both batches stay open for the whole scene, because SilentBatches counts the begin and end
    // calls without passing them on.
    fast.Begin(Framework::Matrix::Identity());
    lines.Begin(Framework::Matrix::Identity());
    SilentBatches batches({1.0f, &lines});

    // Hurtable and a character, with affiliation 2 against the shooter's 1, so that
    // CanInflictDamage allows the hits.
    Target human(Interface::HURTABLE | Interface::CHARACTER, 2);
    // The recording lists are sized well ahead, because a vector growing in the counted frames
    // would be charged to the set.
    human.hurts.reserve(1'000'000);
    human.fallDowns.reserve(100'000);
    Zividuz::Physics::Body& humanBody = world.AddBody(Vector2(200, 100), CollisionMask::CHARACTER, &human);
    world.tileMaterial = Zividuz::Scene::MaterialType::METAL;
    world.impacts.reserve(1'000'000);
    world.probes.reserve(1'000'000);
    world.decals.reserve(100'000);
    world.shines.reserve(1'000'000);
    world.raycaster.casts.reserve(1'000'000);
    world.raycastResults.reserve(64);
    world.sounds.keep = false;
    int calls = 0;
    world.raycaster.script = [&](const Zividuz::Engine::Segment& ray, CollisionMask mask,
                                 std::vector<RaycastResult>& out) {
        // A running count decides the hits, so the mixture is the same in each run. Calls 1 and 5
        // hit nothing, 2 and 4 the wall, 3 the body, and 6 both, with the body nearer at 1 against
        // 4. A cast with the mask LEVEL_ALL is not given the body.
        ++calls;
        RaycastResult wall;
        wall.point = ray.end;
        wall.normal = Vector2(0, -1);
        wall.sqrDistance = 4.0f;
        if (mask != CollisionMask::LEVEL_ALL && calls % 3 == 0) {
            RaycastResult body = wall;
            body.sqrDistance = 1.0f;
            body.body = &humanBody;
            out.push_back(body);
        }
        if (calls % 2 == 0)
            out.push_back(wall);
    };

    Target shooter(0, 1);
    // Adds 84 particles a frame, 50 of them flames, so that new, ageing and dying particles
    // overlap.
    auto spawn = [&] {
        for (int i = 0; i < 5; ++i) {
            set->FlamePilots().AddParticle(Vector2(100, 100), Vector2(3, -1), 0.0f, &shooter, 1.0f);
            set->Bullets().AddParticle(Vector2(100, 100 + i), Vector2(8, 0), 0.0f, &shooter, 1.0f);
            set->Buckshot().AddParticle(Vector2(100, 100 + i), Vector2(8, 1), 0.0f, &shooter, 1.0f);
            set->Casings().AddParticle(Vector2(100, 100), Vector2(1, -2), 0.0f, nullptr, 0.2f);
            set->ShotgunShells().AddParticle(Vector2(100, 100), Vector2(-1, -2), 0.0f, nullptr, 0.2f);
            set->Sparks().AddParticle(Vector2(100, 100), Vector2(2, -2), 0.0f, nullptr, 1.0f);
        }
        set->PressurizedSmoke().AddParticle(Vector2(100, 100), Vector2(0, -1), 0.0f, nullptr, 1.0f);
        set->Nuclear().AddParticle(Vector2(100, 100), Vector2(0, -1), 0.0f, nullptr, 1.0f);
        set->MinigunFlameCone().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 1.0f);
        set->BulletImpactSmoke().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 1.0f);
        for (int i = 0; i < 50; ++i)
            set->Flames().AddParticle(Vector2(150.0f + i, 100), Vector2(0.5f, -1), 0.0f, &shooter, 1.0f);
    };
    auto frame = [&] {
        // The same steps as the fixture's Step, followed by the three passes. The frame counter
        // moves too, since child emission depends on it.
        world.duties.Reset();
        set->Update();
        ++world.physicsFrame;
        ++world.frameCounter;
        set->DrawSmoke(batches);
        set->Draw(batches);
        set->DrawAdditive(batches);
    };
    world.clock.scaledDeltaTimeTicks = 166'666;
    // Twenty frames of warming up let buffers that grow on first use reach their size before
    // counting starts.
    for (int k = 0; k < 20; ++k) {
        spawn();
        frame();
    }
    // Sizes are taken after the warm-up, so that the growth checked below comes from the counted
    // frames.
    const int hurtsBefore = static_cast<int>(human.hurts.size());
    const std::size_t decalsBefore = world.decals.size();

    // Counting starts where this object is made, so it comes after all the setup and directly
    // before the loop.
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 60; ++k) {
        spawn();
        frame();
    }
    EXPECT_EQ(counter.Allocations(), 0);
    // These checks show that the scene was really at work: people were hurt, decals drawn, child
    // particles alive, sounds played and batches flushed. An idle scene would also allocate
    // nothing.
    EXPECT_GT(static_cast<int>(human.hurts.size()), hurtsBefore);
    EXPECT_GT(world.decals.size(), decalsBefore);
    EXPECT_GT(set->FlameSparks().UsedParticles() + set->Smoke().UsedParticles(), 0);
    EXPECT_GT(world.sounds.count, 0);
    EXPECT_GT(nothing.draws, 0);
    fast.End();
    lines.End();
}
