/*
 * Checks the fire effects: the settings of their pools, the smoke and pilot light curves, and how
 * flames, pilots and sparks move, hurt, bounce and go out. Pilots shed flames, and flames give off
 * smoke and sparks, so many tests act on one pool and count in another. Ages and frame numbers are
 * written by hand before a step, because they decide what a particle does in it. Ray hits come
 * from a script, while water and bodies are real physics objects placed in the test world.
 */
#include "ParticleSetTestSupport.h"

#include "engine/math/EngineMath.h"
#include "physics/bodies/WaterBody.h"

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Engine::HurtType;
using Zividuz::Engine::Interface;
using Zividuz::Particles::CPUParticleSystem;
namespace Curves = Zividuz::Particles::Curves;

TEST_F(ParticleSetTest, FireEffectsHaveTheirLivesMasksAndCurves)
{
    Build();
    struct Life {
        CPUParticleSystem* pool;
        float a, b;
    };
    for (const Life& l : {Life{&set->Sparks(), 0.01f, 1.0f}, Life{&set->FlameSparks(), 0.2f, 0.4f},
                          Life{&set->Flames(), 0.5f, 0.7f}, Life{&set->FlamePilots(), 0.7f, 1.1f},
                          Life{&set->Smoke(), 3.0f, 8.0f}, Life{&set->PressurizedSmoke(), 1.0f, 1.5f}}) {
        // The cast checks the kind of curve as well as its limits: another kind gives null and
        // stops the test before it is read.
        auto* life = dynamic_cast<Curves::RandomFloat*>(l.pool->LifeCurve().get());
        ASSERT_NE(life, nullptr);
        EXPECT_EQ(life->a, l.a);
        EXPECT_EQ(life->b, l.b);
    }
    auto* nuclearLife = dynamic_cast<Zividuz::Particles::Curves::Constant<float>*>(set->Nuclear().LifeCurve().get());
    ASSERT_NE(nuclearLife, nullptr);
    EXPECT_EQ(nuclearLife->constant, 1.0f);

    EXPECT_EQ(set->Sparks().raycastMask, static_cast<CollisionMask>(0x81805));
    EXPECT_EQ(set->Sparks().raycastMode, Zividuz::Physics::RaycastMode::INTERSECT_AT_START); // the pool's default
    EXPECT_EQ(set->Flames().raycastMask, static_cast<CollisionMask>(0x81841));
    EXPECT_EQ(set->Flames().raycastMode, startAndBox);
    EXPECT_EQ(set->FlamePilots().raycastMask, static_cast<CollisionMask>(0x18B847));
    EXPECT_EQ(set->FlamePilots().raycastMode, startAndBox);
    for (CPUParticleSystem* none : {&set->FlameSparks(), &set->Smoke(), &set->PressurizedSmoke(), &set->Nuclear()})
        EXPECT_EQ(none->raycastMask, CollisionMask::NONE);

    auto* rotation = dynamic_cast<Curves::RandomIntCurves*>(set->Smoke().RotationCurve().get());
    ASSERT_NE(rotation, nullptr);
    // The reference form of dynamic_cast throws on a wrong type, so a different curve fails the
    // test instead of being read through null.
    EXPECT_EQ(dynamic_cast<Curves::Rotation&>(*rotation->a).rotations256, -20);
    EXPECT_EQ(dynamic_cast<Curves::Rotation&>(*rotation->b).rotations256, 20);

    // Nuclear vapour keeps the scale it was added with.
    EXPECT_EQ(set->Nuclear().ScaleCurve(), nullptr);
    // Added with an uneven scale, so that a curve writing one value to both axes would show after
    // drawing.
    set->Nuclear().AddParticle(Vector2(10, 10), Vector2(0, 0), Vector2(3, 2), Color::White(), 0.0f, nullptr, 1.0f);
    DrawAll();
    EXPECT_EQ(set->Nuclear().Scale()[0], Vector2(3, 2));
}

TEST_F(ParticleSetTest, SmokeColorFadesByTheSquareOfTheAge)
{
    Build();
    ParticleSystemSet::SmokeColor curve(Color(255, 255, 255, 204), Color(255, 255, 255, 0));
    std::vector<Color> out(3);
    const std::vector<float> times{0.0f, 0.5f, 1.0f};
    // At half the age the blend is 0.5 * 0.5 = 0.25, so the alpha has only fallen from 204 to
    // about 153.
    curve.ComputeForAll(set->Smoke(), out, times, times, 3);
    EXPECT_EQ(out[0], Color::Lerp(curve.begin, curve.end, 0.0f));
    EXPECT_EQ(out[1], Color::Lerp(curve.begin, curve.end, 0.25f));
    EXPECT_EQ(out[2], Color::Lerp(curve.begin, curve.end, 1.0f));
}

TEST(ParticleFlamePilotLight, GlowsUpDimsAndFadesOut)
{
    using L = ParticleSystemSet::FlamePilotLight;
    // The light goes from c to a until 0.1, on to b until 0.5, holds b until 0.9 and returns to c
    // at 1.0. The in-between cases sit at the middle of a leg: 0.3 is (0.3 - 0.1) / 0.4 = 0.5 of
    // the way from a to b.
    const std::pair<float, Color> cases[] = {
        {0.0f, L::c},
        {0.05f, Color::Lerp(L::c, L::a, 0.5f)},
        {0.1f, L::a},
        {0.3f, Color::Lerp(L::a, L::b, 0.5f)},
        {0.5f, L::b},
        {0.9f, L::b},
        {0.95f, Color::Lerp(L::b, L::c, 0.5f)},
        {1.0f, L::c},
    };
    for (const auto& [t, expected] : cases) {
        SCOPED_TRACE(t);
        const Color got = L::ColorAt(t);
        // One unit of slack per channel, because times such as 0.95 are not exact in floating
        // point and the result is rounded to whole colour values.
        EXPECT_NEAR(got.R, expected.R, 1);
        EXPECT_NEAR(got.G, expected.G, 1);
        EXPECT_NEAR(got.B, expected.B, 1);
        EXPECT_NEAR(got.A, expected.A, 1);
    }
}

struct FlameTest : ParticleSetTest {
    void SetUp() override { Build(); }
    // Makes a water body centred on the given point. The world owns that point and the fixture
    // owns the body, so the returned reference lasts until the next call or the end of the test.
    Zividuz::Physics::Bodies::WaterBody& AddWater(Vector2 centre, float width, float height)
    {
        world.points.push_back(std::make_unique<Zividuz::Physics::PhysicalPoint>(centre, 1.0f, 1.0f, 0.0f));
        water = std::make_unique<Zividuz::Physics::Bodies::WaterBody>(&world.physics, world.points.back().get(),
                                                                       width, height);
        // The collision flags are set before Activate(), so the body is already marked as water
        // when it joins the physics.
        water->collisionFlags = CollisionMask::WATER;
        water->Activate();
        return *water;
    }
    // A member of this derived fixture, so it is destroyed before the inherited world whose
    // physics and point it was given.
    std::unique_ptr<Zividuz::Physics::Bodies::WaterBody> water;
};

TEST_F(FlameTest, AFlameInWaterIsQuenchedWithOnePuffFiveBubblesASplashAndOneSound)
{
    Zividuz::Physics::Bodies::WaterBody& pool = AddWater(Vector2(100, 100), 64, 32);
    set->Flames().AddParticle(Vector2(100, 100), Vector2(1, 0), 0.0f, nullptr, 1.0f);
    Step();
    EXPECT_EQ(set->Smoke().UsedParticles(), 1);
    EXPECT_EQ(set->Smoke().Velocities()[0], Vector2(0, -1));
    EXPECT_EQ(set->Bubbles().UsedParticles(), 5);
    ASSERT_EQ(world.sounds.played.size(), 1u);
    EXPECT_EQ(world.sounds.played[0].name, "sounds/water/fire_water_contact");
    bool splashed = false;
    // One raised or lowered point is enough: the test asks whether the surface moved, not by how
    // much.
    for (float h : pool.wavePoints)
        splashed |= h != 0.0f;
    EXPECT_TRUE(splashed);
    // The puff and bubbles are counted after the first step, but the flame's slot is only required
    // to be free after one more.
    Step();
    EXPECT_EQ(set->Flames().UsedParticles(), 0);
}

TEST_F(FlameTest, FlamesHurtWhatTheirOwnersFactionMayHurtOnDuty)
{
    // The second argument is the faction. The victim shares 2 with friendOwner, while enemyOwner
    // has 1.
    Target victim(Interface::HURTABLE, 2);
    Target ragdoll(Interface::HURTABLE, 2);
    Zividuz::Physics::Body& body = world.AddBody(Vector2(100, 100), CollisionMask::CHARACTER, &victim);
    // Placed within a pixel of the flames, so that only the collision mask can keep it from being
    // hurt.
    world.AddBody(Vector2(101, 100), CollisionMask::RAGDOLL, &ragdoll);
    Target friendOwner(0, 2), enemyOwner(0, 1);

    // The three flames share one spot and differ only in owner. Their order matters, since each
    // gets its duty in turn and the hurts are checked in that order.
    set->Flames().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, &friendOwner, 1.0f);
    set->Flames().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, &enemyOwner, 1.0f);
    set->Flames().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    // Step 0: slot k is on duty for flame k when k ≡ 0 mod 16; make all three on duty one by one.
    std::vector<Target::Hurt> hurts;
    for (int k = 0; k < 3; ++k) {
        world.physicsFrame = static_cast<uint64_t>(k);
        world.duties.Reset();
        set->Update();
    }
    // Three duties give two hurts: the friend's flame does nothing, the enemy's hurts, and so does
    // the flame without an owner.
    ASSERT_EQ(victim.hurts.size(), 2u);
    EXPECT_EQ(victim.hurts[0].aggressor, &enemyOwner);
    EXPECT_EQ(victim.hurts[1].aggressor, nullptr);
    for (const Target::Hurt& h : victim.hurts) {
        EXPECT_EQ(h.type, HurtType::FLAME);
        EXPECT_EQ(h.amount, 0.02f);
        EXPECT_EQ(h.force, Vector2(0, 0));
        EXPECT_EQ(h.position, Vector2(100, 100));
        EXPECT_EQ(h.body, &body);
    }
    EXPECT_TRUE(ragdoll.hurts.empty()); // outside the flame mask
    EXPECT_TRUE(world.bodies.empty());
}

TEST_F(FlameTest, OldFlamesRollTheSmokeDiceOnceAndSparkOnlyInFastFrames)
{
    for (int i = 0; i < 40; ++i)
        set->Flames().AddParticle(Vector2(100.0f + i, 100), Vector2(1, 0), 0.0f, nullptr, 1.0f);
    // Writes the ages straight into the pool, so that all flames count as old without running them
    // for many steps.
    auto age = [&](float t) {
        for (int i = 0; i < set->Flames().UsedParticles(); ++i)
            set->Flames().NormalizedTimes()[static_cast<std::size_t>(i)] = t;
    };
    age(0.7f);
    // 0.02 s is longer than a frame at 60 per second, about 0.0167 s, so this frame is too slow
    // for sparks.
    world.lastFrameSeconds = 0.02;
    const uint32_t seed = set->FlameSeed();
    world.frameCounter = 0;
    Step();
    EXPECT_EQ(set->FlameSparks().UsedParticles(), 0);
    // A changed seed is the sign that the dice were rolled. How many puffs come out is left to
    // chance, so the count is only remembered.
    EXPECT_NE(set->FlameSeed(), seed);
    const int puffs = set->Smoke().UsedParticles();

    // The dice are taken once per slot; a fast frame adds one spark per flame.
    const uint32_t seedAfter = set->FlameSeed();
    world.lastFrameSeconds = 1.0 / 60.0;
    // The ages are written again so that both steps see flames of the same age and only the frame
    // time differs.
    age(0.7f);
    Step();
    // An unchanged seed shows that none of the 40 slots rolled again, which is stronger than
    // seeing no new smoke.
    EXPECT_EQ(set->FlameSeed(), seedAfter);
    EXPECT_EQ(set->Smoke().UsedParticles(), puffs);
    EXPECT_EQ(set->FlameSparks().UsedParticles(), 40);

    // A reborn slot may puff again.
    set->Flames().Clear();
    // This flame lands in slot 0, which has already rolled. The seed only moves again if clearing
    // and refilling the pool also resets the slot's memory.
    set->Flames().AddParticle(Vector2(100, 100), Vector2(1, 0), 0.0f, nullptr, 1.0f);
    age(0.7f);
    Step();
    EXPECT_NE(set->FlameSeed(), seedAfter);
}

TEST_F(FlameTest, YoungFlamesRiseAndCurlWithDrag)
{
    set->Flames().AddParticle(Vector2(100, 100), Vector2(1, 0), 0.0f, nullptr, 1.0f);
    set->Flames().NormalizedTimes()[0] = 0.3f;
    // Read before the step because the expected curl needs the same random that the flame uses.
    const float r = set->Flames().DirectionRandoms()[0];
    Step();
    const Vector2 v0(1, 0);
    // The curl direction moves from A to B with age, so at 0.3 it is 30 per cent of the way.
    const Vector2 d = ParticleSystemSet::flameVortexDirectionA +
                      (ParticleSystemSet::flameVortexDirectionB - ParticleSystemSet::flameVortexDirectionA) * 0.3f;
    std::vector<Vector2> expected{v0};
    // The expected value goes through the set's own convection function, with the drag of 0.02 *
    // v0 folded into the acceleration. This checks what the step feeds into it, not the curl
    // itself.
    ParticleSystemSet::ProcessSingleParticleConvection(d, ParticleSystemSet::flameAcceleration - 0.02f * v0,
                                                       std::vector<float>{0.3f}, expected, std::vector<float>{r}, 0);
    ExpectNear(set->Flames().Velocities()[0], expected[0]);
    // A check that does not lean on the shared function: negative Y means that the flame really
    // rises.
    EXPECT_LT(set->Flames().Velocities()[0].Y, 0.0f);
}

TEST_F(FlameTest, PilotsBeyondTheHundredthAreDroppedAndEachLightsItsSlotsLight)
{
    // One more than the pool takes. The extra pilot is dropped quietly, which keeps every pilot
    // within the hundred slots that have a light.
    for (int i = 0; i < 101; ++i)
        set->FlamePilots().AddParticle(Vector2(10.0f + i, 50), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    EXPECT_EQ(set->FlamePilots().UsedParticles(), 100);
    set->FlamePilots().Clear();

    for (int i = 0; i < 3; ++i)
        set->FlamePilots().AddParticle(Vector2(10.0f * i, 50), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    // Two steps in one frame: each light still shines once.
    Step();
    Step();
    DrawAll();
    ASSERT_EQ(world.shines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(world.shines[k].light, set->PilotLight(i));
        EXPECT_EQ(world.shines[k].position, set->FlamePilots().Positions()[k]);
        // The colour is looked up with the age after both steps, so the light has to follow the
        // pilot's current age.
        EXPECT_EQ(world.shines[k].color,
                  ParticleSystemSet::FlamePilotLight::ColorAt(set->FlamePilots().NormalizedTimes()[k]));
        // The pilot itself is drawn white; the changing colour goes into its light only.
        EXPECT_EQ(set->FlamePilots().DrawnColors()[k], Color::White());
    }
    // A frame without a step shines again.
    DrawAll();
    // The once-per-frame rule must not carry over: three lights from the first draw and three from
    // this one make six.
    EXPECT_EQ(world.shines.size(), 6u);
}

TEST_F(FlameTest, PilotsShedFlamesEveryFourthFrameAndFeelLightGravityAndDrag)
{
    Target owner(0, 1);
    set->FlamePilots().AddParticle(Vector2(100, 100), Vector2(4, 0), 0.0f, &owner, 1.0f);
    // Half of its life is well past the age below which a pilot sheds nothing.
    set->FlamePilots().NormalizedTimes()[0] = 0.5f;
    int emitted = 0;
    for (uint64_t frame = 0; frame < 8; ++frame) {
        world.frameCounter = frame;
        const int before = set->Flames().UsedParticles();
        Step();
        // Counted step by step and added up. Of frames 0 to 7, only 0 and 4 are multiples of four,
        // which gives the two flames.
        emitted += set->Flames().UsedParticles() - before;
    }
    EXPECT_EQ(emitted, 2);
    // A shed flame takes over the pilot's owner, so later hurts are still put down to whoever
    // fired it.
    EXPECT_EQ(set->Flames().UserData()[0].Value(), &owner);

    set->FlamePilots().Clear();
    set->FlamePilots().AddParticle(Vector2(100, 100), Vector2(4, 0), 0.0f, nullptr, 1.0f);
    // Frame 1 is not a shedding frame, which leaves only the pilot's own motion. The drag takes
    // 0.04 * 4 = 0.16 off the sideways speed.
    world.frameCounter = 1;
    Step();
    ExpectNear(set->FlamePilots().Velocities()[0], Vector2(4, 0) + ParticleSystemSet::flamePilotAcceleration -
                                                       0.04f * Vector2(4, 0));
}

struct PilotHitTest : FlameTest {
    // A pilot at (100, 100) moving by v; the ray answers with the given results.
    void Fly(Vector2 v, std::vector<RaycastResult> results, Zividuz::Engine::GameObject* owner = nullptr)
    {
        // The results are captured by value, and any ray gets the same list in the order given,
        // whatever its mask or length.
        world.raycaster.script = [results](const Zividuz::Engine::Segment&, CollisionMask,
                                           std::vector<RaycastResult>& out) {
            out.insert(out.end(), results.begin(), results.end());
        };
        set->FlamePilots().AddParticle(Vector2(100, 100), v, 0.0f, owner, 1.0f);
        set->FlamePilots().NormalizedTimes()[0] = 0.05f; // too young to shed flames
        Step();
        // Taken away again so that a later Step() in the same test meets no more hits.
        world.raycaster.script = nullptr;
    }
    Vector2 Velocity() { return set->FlamePilots().Velocities()[0]; }
    Vector2 Position() { return set->FlamePilots().Positions()[0]; }
    // The velocity the handler left, before the pilot loop's gravity and drag.
    Vector2 HandlerVelocity()
    {
        // The loop turns a velocity h into 0.96 * h plus the acceleration, so this undoes both: a
        // remainder of (1.92, 0) gives back (2, 0).
        return (Velocity() - ParticleSystemSet::flamePilotAcceleration) / 0.96f;
    }
};

TEST_F(PilotHitTest, AtFortyFiveDegreesAPilotSlidesAlongTheWall)
{
    Fly(Vector2(2, 2), {Hit(Vector2(101, 101), Vector2(0, -1), 2.0f)});
    // The pilot is put one normal away from the hit: (101, 101) + (0, -1). Its velocity loses the
    // part into the wall, so (2, 2) becomes (2, 0).
    EXPECT_EQ(Position(), Vector2(101, 100));
    ExpectNear(HandlerVelocity(), Vector2(2, 0));
    // The start position is placed 32 pixels behind the pilot along its new direction, here to the
    // left.
    EXPECT_EQ(set->FlamePilots().StartPositions()[0], Vector2(101 - 32, 100));
    // The age at the hit is kept as the bounce offset, and 0.05 is the age that Fly() set.
    EXPECT_EQ(set->FlamePilots().BounceTimeOffsets()[0], 0.05f);
}

TEST_F(PilotHitTest, HeadOnAPilotStopsWithAFiniteStartPosition)
{
    Fly(Vector2(0, 2), {Hit(Vector2(100, 101), Vector2(0, -1), 1.0f)});
    ExpectNear(HandlerVelocity(), Vector2(0, 0));
    // Nothing is left of the velocity, so it has no direction to step back along. The start still
    // has to be a finite point, 32 pixels to the left.
    EXPECT_EQ(set->FlamePilots().StartPositions()[0], Vector2(100 - 32, 100));
}

TEST_F(PilotHitTest, OnlyBackgroundBodiesAreHurtAndFlownThrough)
{
    Target wall(Interface::HURTABLE, 0);
    // The wall absorbs, yet the pilot flies on: for a DESTRUCTIBLE_BG body the background rule
    // comes before absorption.
    wall.absorbs = true;
    // The body stands far from the pilot, so the scripted ray is the only way for it to be hit.
    Zividuz::Physics::Body& bg = world.AddBody(Vector2(300, 300), CollisionMask::DESTRUCTIBLE_BG, &wall);
    Fly(Vector2(2, 2), {Hit(Vector2(101, 101), Vector2(0, -1), 2.0f, &bg)});
    ASSERT_EQ(wall.hurts.size(), 1u);
    EXPECT_EQ(wall.hurts[0].type, HurtType::FLAME);
    EXPECT_EQ(wall.hurts[0].amount, 0.1f);
    // The push follows the surface normal, scaled by 0.001, and not the pilot's flight.
    ExpectNear(wall.hurts[0].force, Vector2(0, -0.001f));
    EXPECT_EQ(Position(), Vector2(102, 102));
    ExpectNear(HandlerVelocity(), Vector2(2, 2));
}

TEST_F(PilotHitTest, HitsAreTakenInListOrderAgainstTheClosestSoFar)
{
    Target passable(Interface::HURTABLE, 2), absorbing(Interface::HURTABLE, 2), friendly(Interface::HURTABLE, 1),
        behind(Interface::HURTABLE, 2);
    absorbing.absorbs = true;
    Target owner(0, 1);
    auto& a = world.AddBody(Vector2(300, 300), CollisionMask::CHARACTER, &passable);
    auto& b = world.AddBody(Vector2(300, 300), CollisionMask::CHARACTER, &friendly);
    auto& c = world.AddBody(Vector2(300, 300), CollisionMask::CHARACTER, &absorbing);
    auto& d = world.AddBody(Vector2(300, 300), CollisionMask::CHARACTER, &behind);
    // The last number of each hit is the squared distance from the pilot: 0.5 pixels gives 0.25
    // and 1.5 gives 2.25. The first body is hurt and passed, the friendly one is skipped, and the
    // third is hurt and stops the pilot, so the fourth is too far.
    Fly(Vector2(2, 0),
        {Hit(Vector2(100.5f, 100), Vector2(-1, 0), 0.25f, &a), Hit(Vector2(100.6f, 100), Vector2(-1, 0), 0.36f, &b),
         Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &c), Hit(Vector2(101.5f, 100), Vector2(-1, 0), 2.25f, &d)},
        &owner);
    EXPECT_EQ(passable.hurts.size(), 1u);
    EXPECT_TRUE(friendly.hurts.empty());
    EXPECT_EQ(absorbing.hurts.size(), 1u);
    EXPECT_TRUE(behind.hurts.empty()); // farther than the absorbing body found before it
    EXPECT_EQ(passable.hurts[0].aggressor, &owner);
    EXPECT_EQ(Position(), Vector2(100, 100)); // slid at the absorbing body: hit + normal
}

TEST_F(PilotHitTest, APilotInWaterDiesAndLeavesOneFlameOnTheSurface)
{
    // The water stands away from the pilot and is met only through the scripted hit, so the
    // quenching here comes from the ray.
    Zividuz::Physics::Bodies::WaterBody& pool = AddWater(Vector2(300, 300), 64, 32);
    Target owner(0, 1);
    // The wall behind the surface is never reached: the pilot does not slide.
    Fly(Vector2(2, 2),
        {Hit(Vector2(101, 101), Vector2(0, -1), 2.0f, &pool), Hit(Vector2(101.5f, 101.5f), Vector2(-1, 0), 1.0f)},
        &owner);
    // The pilot makes its full move of (2, 2). The wall has the smaller distance but comes later
    // in the list, and the water has already ended the search.
    EXPECT_EQ(Position(), Vector2(102, 102));
    ASSERT_EQ(set->Flames().UsedParticles(), 1);
    // The flame is set four pixels above the hit at (101, 101). It keeps 0.3 of the pilot's
    // sideways speed, 0.6, and gets a fixed upward speed of 0.5.
    EXPECT_EQ(set->Flames().Positions()[0], Vector2(101, 97));
    EXPECT_EQ(set->Flames().Velocities()[0], Vector2(0.3f * 2.0f, -0.5f));
    EXPECT_EQ(set->Flames().UserData()[0].Value(), &owner);
    EXPECT_EQ(set->Smoke().UsedParticles(), 1);
    EXPECT_EQ(set->Bubbles().UsedParticles(), 5);
    ASSERT_EQ(world.sounds.played.size(), 1u);
    EXPECT_EQ(world.sounds.played[0].name, "sounds/water/fire_water_contact");
    // The pilot's slot is required to be empty only after this further step, as with the quenched
    // flame.
    Step();
    EXPECT_EQ(set->FlamePilots().UsedParticles(), 0);
}

TEST_F(ParticleSetTest, FlamesAndSparksBounceOffWhatTheyHit)
{
    Build();
    world.raycaster.script = [](const Zividuz::Engine::Segment& ray, CollisionMask, std::vector<RaycastResult>& out) {
        // The hits are built from the end of each ray, so one script serves both pools. The floor
        // is nearer than the wall in the second result, so only the floor may turn the particle.
        out.push_back(Hit(ray.end + Vector2(0, -0.1f), Vector2(0, -1), 1.0f));
        out.push_back(Hit(ray.end, Vector2(-1, 0), 4.0f));
    };
    set->Flames().AddParticle(Vector2(100, 100), Vector2(1, 2), 0.0f, nullptr, 1.0f);
    set->Flames().NormalizedTimes()[0] = 0.7f; // no convection
    set->Sparks().AddParticle(Vector2(100, 100), Vector2(1, 2), 0.0f, nullptr, 1.0f);
    world.lastFrameSeconds = 1.0;
    // For the flame, v·n is -2, so the bounce gives (1, 2 - 2.6) = (1, -0.6), and halving it gives
    // (0.5, -0.3).
    set->Update();
    // Flames: v − 1.3 (v·n) n, halved; sparks: v − 1.7 (v·n) n (after gravity).
    ExpectNear(set->Flames().Velocities()[0], Vector2(0.5f, -0.3f));
    // The start position moves to the place of the bounce, so the flame's path is counted from
    // there on.
    ExpectNear(set->Flames().StartPositions()[0], set->Flames().Positions()[0]);
    // Gravity has already raised the downward speed from 2 to 2.08 when the spark hits, and 1 -
    // 1.7 = -0.7 of it is left, about -1.456.
    ExpectNear(set->Sparks().Velocities()[0], Vector2(1.0f, -0.7f * 2.08f));
}
