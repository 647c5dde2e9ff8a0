// The sentry drone over the machines' room: how it is built and let go, how it flies, panics
// and is held, its on, off and derelict states, its rays, alarm and gun, and its damage.
#include "SentryDroneRig.h"

#include "engine/objects/HurtType.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/ai/Brain.h"
#include "particles/CPUParticleSystem.h"
#include "physics/GrabPriority.h"
#include "sound/SoundSource.h"
#include "vocabulary/MaterialType.h"

#include "Reflection.h"
#include "ScriptCallable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace MachineTesting;
using Zividuz::Engine::HurtType;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::Objects::Components::ThreatLevel;
using Zividuz::Physics::GrabPriority;

const Vector2 start{256, 100};

struct SentryDroneTest : DroneRig {
    // The direction of ray i at the present game time.
    Vector2 RayDirection(int i) const
    {
        // Ten rays stand 36 degrees apart and turn together by one radian per second of game time.
        // At time 0, ray 3 points at 108 degrees, about (-0.31, 0.95). The time is wrapped to one
        // turn as a double before it is narrowed, so a long game time does not cost the angle its
        // precision.
        const double phase = std::fmod(world.clock.time, 6.28318530717958647692);
        const float angle = static_cast<float>(i) * 6.28318530717958647692f / 10.0f + static_cast<float>(phase);
        return {std::cos(angle), std::sin(angle)};
    }
    void Alarm(Vector2 aim = {1, 0})
    {
        // Both flags are set together, and the aim is given as a direction, not as a point in the
        // room.
        controller.isAlarmed = controller.utilityAction = true;
        controller.aimX = aim.X;
        controller.aimY = aim.Y;
    }
    // Moves the clock alone: timers age, but neither the drones nor physics run, so a drone keeps
    // its place and speed.
    void Later(double seconds) { world.clock.time += seconds; }
};

TEST_F(SentryDroneTest, ItIsBuiltAroundItsStartPointAndWaitsUnactivated)
{
    SentryDrone& drone = Make(start, &controller);
    EXPECT_EQ(drone.interfaces, 0x10A3u);
    EXPECT_EQ(drone.get__Material_GetMaterial(), Zividuz::Scene::MaterialType::METAL);
    // Y grows downwards, so the body point is the lower one. The two points start 10 apart, which
    // is also the joint's distance, so the joint begins at rest.
    EXPECT_EQ(drone.BodyPoint()->Position(), start + Vector2(0, 5));
    EXPECT_EQ(drone.WeightBodyPoint()->Position(), start - Vector2(0, 5));
    for (auto* p : {drone.BodyPoint(), drone.WeightBodyPoint()}) {
        EXPECT_FLOAT_EQ(p->mass, 1.2f);
        EXPECT_FLOAT_EQ(p->decay, 0.98f);
        EXPECT_FLOAT_EQ(p->gravityMultiplier, 0.0f);
    }
    for (auto* b : {drone.get_Body(), drone.get_WeightBody()}) {
        EXPECT_FLOAT_EQ(b->radius, 10.0f);
        EXPECT_FLOAT_EQ(b->restitution, 0.1f);
        EXPECT_FLOAT_EQ(b->repel, 0.01f);
        EXPECT_EQ(b->grabImportance, GrabPriority::VERY_DANGEROUS);
        // The bodies do not move dynamically until `Activate` is called.
        EXPECT_FALSE(b->IsDynamic());
        EXPECT_EQ(b->userData, &drone);
    }
    // Of the two bodies, only the lower one meets the opaque-to-light mask.
    EXPECT_TRUE(Physics::Meets(drone.get_Body()->collisionFlags, Physics::CollisionMask::LIGHT_OPAQUE));
    EXPECT_FALSE(Physics::Meets(drone.get_WeightBody()->collisionFlags, Physics::CollisionMask::LIGHT_OPAQUE));
    EXPECT_FLOAT_EQ(drone.Joint()->hardness, 0.9f);
    EXPECT_FLOAT_EQ(drone.Joint()->Distance(), 10.0f);
    // The cooldown starts as already run out, so the very first hit on a new drone counts.
    EXPECT_TRUE(drone.DamageCooldown().IsFinished());
    EXPECT_GE(drone.DamageCooldown().TimeDifference(), 3.0);
    EXPECT_TRUE(drone.VisibilityTimeout().IsFinished());
    EXPECT_FLOAT_EQ(drone.ShieldComponent().extent, 16.0f);
    EXPECT_EQ(drone.ShieldComponent().enemyMask, Physics::CollisionMask::BIOMASS);
    EXPECT_FALSE(drone.ShieldComponent().get_Active());
    for (float r : drone.RaysRandoms()) {
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
    EXPECT_EQ(drone.FirstTimeRay(), 2);

    // Steering and fire are both held down for a whole second, so the stillness checked below
    // comes from the missing activation and not from a lack of input.
    controller.x = 1;
    controller.offensiveAction = true;
    Step(60);
    EXPECT_EQ(drone.BodyPoint()->Position(), start + Vector2(0, 5)) << "not activated: it neither flies nor fires";
    EXPECT_EQ(world.directionalShakes.size(), 0u);
    EXPECT_EQ(droneWorld.recounts, 0);
}

TEST_F(SentryDroneTest, AMissingSpriteCollectionFailsWithTheSheetsError)
{
    // Swaps one collection name for one that does not exist and passes the others on, so the error
    // can come only from the damaged drone's sheet.
    struct Missing : RecordingDroneWorld {
        using RecordingDroneWorld::RecordingDroneWorld;
        Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
        {
            return RecordingDroneWorld::Sprites(name == "Objects/sentry_drone_damaged" ? "Objects/no_such_drone" : name);
        }
    } missing{world};
    auto drone = Zividuz::Engine::MakeOwned<SentryDrone>();
    try {
        drone->Initialize(missing, start, &controller, nullptr);
        FAIL() << "a missing sheet entry stops the drone";
    } catch (const std::exception& e) {
        // The error has to carry the missing name; otherwise a failure for some other reason would
        // pass.
        EXPECT_NE(std::string(e.what()).find("no_such_drone"), std::string::npos) << e.what();
    }
}

TEST_F(SentryDroneTest, ActivationLetsItFlyAndStartsItsSoundsByMode)
{
    SentryDrone& now = Fly(start);
    EXPECT_TRUE(now.get_Body()->IsDynamic() && now.get_WeightBody()->IsDynamic());
    EXPECT_TRUE(now.get_Body()->IsActive());
    EXPECT_EQ(droneWorld.recounts, 1) << "the music recounts its enemies";
    ASSERT_NE(now.EngineSound(), nullptr);
    EXPECT_TRUE(Sounding(now.EngineSound()));
    EXPECT_TRUE(Sounding(now.AimSound()));

    // Placed 120 to the side, well clear of the first drone, whose bodies have a radius of 10.
    SentryDrone& booting = Fly(start + Vector2(120, 0), SentryDroneStartMode::BOOT);
    EXPECT_TRUE(booting.IsBootingUp());
    EXPECT_FALSE(Sounding(booting.EngineSound()));
    // A step is a sixtieth of a second, so 60 steps make 1 s, still inside the boot. The 20 steps
    // further down bring it to about 1.33 s, just past the end.
    Step(60);
    EXPECT_TRUE(booting.IsBootingUp());
    EXPECT_FALSE(Sounding(booting.EngineSound())) << "silent for the boot's 1.3 s";
    EXPECT_GT(booting.BodyPoint()->Position().Y, start.Y + 5.0f) << "the boot sputters it downwards";
    Step(20);
    EXPECT_FALSE(booting.IsBootingUp());
    EXPECT_TRUE(Sounding(booting.EngineSound()));
    EXPECT_TRUE(Sounding(booting.AimSound()));
}

TEST_F(SentryDroneTest, AFlyingDroneHoversUprightAndThrustsWhereItsControllerSays)
{
    SentryDrone& drone = Fly(start);
    // Five seconds without input let the hover settle, so the limits below also catch a slow drift
    // or a growing swing.
    Step(300);
    const Vector2 lower = drone.BodyPoint()->Position(), upper = drone.WeightBodyPoint()->Position();
    EXPECT_LT(Vector2::Distance(drone.get_Position(), start), 4.0f);
    // The weight point stays above the body point, since a smaller Y is higher up.
    EXPECT_LT(upper.Y, lower.Y) << "upright";
    EXPECT_LT(std::abs(upper.X - lower.X), 2.0f);

    controller.x = 1;
    Step(30);
    EXPECT_GT(drone.get_Position().X, start.X + 10.0f);
    EXPECT_LE(drone.BodyPoint()->Velocity().Length(), 4.5f) << "the speed band holds it near 4";
}

TEST_F(SentryDroneTest, ADroneThatNeverSawTheCamerasChamberIsNotSteered)
{
    // Set before the drone is made, so that no update of it ever finds a chamber. Steering, alarm
    // and fire are then all requested, and each has to be ignored.
    world.hasChamber = false;
    SentryDrone& drone = Fly(start);
    controller.x = 1;
    Alarm();
    controller.offensiveAction = true;
    Step(60);
    EXPECT_LT(Vector2::Distance(drone.get_Position(), start), 1.0f);
    EXPECT_FALSE(drone.IsAlarmed());
    EXPECT_EQ(world.directionalShakes.size(), 0u);
}

TEST_F(SentryDroneTest, TheAlarmBeepsOnceRaisesTheShieldAndTheGunFiresEveryFifteenFrames)
{
    SentryDrone& drone = Fly(start);
    EXPECT_EQ(drone.get__HasBrain_Brain()->ThreatLevel(), ThreatLevel::NONE);
    Alarm({1, 0});
    controller.defensiveAction = controller.offensiveAction = true;
    // At one shot every 15 frames, 45 steps give the three shots counted below. The detect sound
    // is still expected only once, as it belongs to the change into alarm and not to each alarmed
    // step.
    Step(45);
    EXPECT_TRUE(drone.IsAlarmed());
    EXPECT_EQ(Played("sounds/sentry_drone/detect"), 1);
    EXPECT_FALSE(Sounding(drone.AimSound()));
    EXPECT_TRUE(drone.ShieldComponent().get_Active());
    // The shield stands 40 from the drone along the aim. The tolerance of 3 leaves room for the
    // drone's own movement and the shield's lag.
    EXPECT_NEAR(drone.ShieldComponent().Position().X, drone.get_Position().X + 40.0f, 3.0f);
    EXPECT_EQ(world.directionalShakes.size(), 3u);
    ASSERT_FALSE(world.directionalShakes.empty());
    // The first shake is the aim direction times 20, so with the aim at (1, 0) it is (20, 0).
    EXPECT_EQ(world.directionalShakes[0].first, Vector2(20, 0));
    int shots = 0;
    const std::string shot = world.FindSoundDescription("sounds/weapons/drone_turret")->Path();
    // The list holds whatever the AI can hear, the drone's other sounds included, so the shots are
    // picked out by path.
    for (const auto& h : world.heard.heard)
        if (h.path == shot) {
            ++shots;
            EXPECT_FLOAT_EQ(h.loudness, 0.1f);
        }
    EXPECT_EQ(shots, 3) << "each shot is heard by the AI";
    ASSERT_FALSE(world.vibrations.empty());
    EXPECT_EQ(drone.get__HasBrain_Brain()->ThreatLevel(), ThreatLevel::DRONE);
    EXPECT_EQ(drone.get__HasBrain_Brain()->HostilityLevel(), 3);

    // The alarm and shield inputs are dropped while the fire input stays on; a single step must be
    // enough to lower both.
    controller.isAlarmed = controller.defensiveAction = false;
    Step();
    EXPECT_FALSE(drone.IsAlarmed());
    EXPECT_FALSE(drone.ShieldComponent().get_Active());
    EXPECT_TRUE(Sounding(drone.AimSound())) << "calm again, the aim loop resumes";
    drone.SetOff();
    EXPECT_EQ(drone.get__HasBrain_Brain()->ThreatLevel(), ThreatLevel::NONE);
}

TEST_F(SentryDroneTest, BulletsLeaveTheDroneOwnedByIt)
{
    SentryDrone& drone = Fly(start);
    Alarm({0, 1});
    controller.offensiveAction = true;
    Zividuz::Particles::CPUParticleSystem& bullets = set->Bullets();
    int seen = 0;
    // The highest count is kept because a bullet may be gone again before the last step. Fifteen
    // steps hold one shot, so the peak is 1.
    for (int i = 0; i < 15; ++i) {
        Step();
        seen = std::max(seen, OwnedBy(bullets, &drone));
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(SentryDroneTest, ADerelictDroneClicksInsteadOfFiringButStillAlarms)
{
    SentryDrone& drone = Fly(start);
    drone.SetDerelict();
    // Being derelict lowers the drone to one point of health and six absorbed bullets, where a
    // fresh one has 2 and 16.
    EXPECT_EQ(drone.Health(), 1);
    EXPECT_EQ(drone.BulletHealth(), 6);
    Alarm();
    controller.offensiveAction = controller.defensiveAction = true;
    // The click keeps the gun's rhythm of 15 frames, so 30 steps give two clicks and no recoil
    // shake.
    Step(30);
    EXPECT_EQ(Played("sounds/weapons/no_ammo"), 2);
    EXPECT_EQ(world.directionalShakes.size(), 0u);
    EXPECT_EQ(Played("sounds/sentry_drone/detect"), 1);
    EXPECT_TRUE(drone.ShieldComponent().get_Active());
}

TEST_F(SentryDroneTest, SixteenMachineGunHitsAreAbsorbedAndTheSeventeenthCosts)
{
    SentryDrone& drone = Fly(start);
    // Each bullet takes one from a counter that starts at 16 and costs no health, whatever its
    // damage. These hits do not start the cooldown either, or the later ones would be ignored and
    // the counter would not reach 0.
    for (int i = 0; i < 16; ++i)
        drone._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1.7f, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 2);
    EXPECT_EQ(drone.BulletHealth(), 0);
    EXPECT_FALSE(drone.get_IsDamaged());
    // With the counter at 0 this bullet does harm: 1.7 is cut to 1, so health goes from 2 to 1.
    // The counter is filled to 16 again.
    drone._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1.7f, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 1) << "the damage, truncated";
    EXPECT_EQ(drone.BulletHealth(), 16);
    EXPECT_TRUE(drone.get_IsDamaged());
    EXPECT_EQ(drone.FirstTimeRay(), 2);
    // The hit's force gives the direction in which the panicking drone propels itself.
    EXPECT_EQ(drone.get_PropelDirection(), Vector2(1, 0));
    EXPECT_TRUE(drone.IsPanicking());

    // Five points would destroy a drone with one point left, so unchanged health shows that the
    // hit was ignored entirely.
    drone._Hurtable_Hurt(HurtType::MELEE, nullptr, 5, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 1) << "nothing reaches it during the 1-s cooldown";
    // Only the clock moves, just past the cooldown, so the two hits that follow are refused for
    // their type and their aggressor and not for the timing.
    Later(1.01);
    drone._Hurtable_Hurt(HurtType::FLAME, nullptr, 5, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 1) << "fire does not hurt it";
    drone._Hurtable_Hurt(HurtType::MELEE, &drone, 5, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 1) << "nor does it hurt itself";
    // Neither refused hit started a new cooldown, so this one lands at once and takes the last
    // point.
    drone._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, {1, 0}, start, nullptr);
    EXPECT_TRUE(drone.IsDestroyed());
    EXPECT_TRUE(drone.get__Hurtable_IsDead());
    EXPECT_FALSE(Sounding(drone.EngineSound()));
    EXPECT_TRUE(Sounding(drone.DeathSound()));
    // The wreck falls under full gravity, and its decay rises from 0.98 to 0.9999, so it loses
    // almost no speed as it goes.
    EXPECT_FLOAT_EQ(drone.BodyPoint()->gravityMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(drone.BodyPoint()->decay, 0.9999f);
}

TEST_F(SentryDroneTest, ItTakesCollisionHurtOnlyWhileThrown)
{
    SentryDrone& drone = Fly(start);
    // What a drone absorbs when nobody has held it. Collision is the entry that changes with a
    // hold, as the rest of the test shows.
    const struct {
        HurtType type;
        bool absorbed;
    } cases[] = {{HurtType::MELEE, true},          {HurtType::HARPOON_PULL, true}, {HurtType::MACHINE_GUN, true},
                 {HurtType::EXPLOSION, true},      {HurtType::INSTAKILL_GRID, true}, {HurtType::COLLISION, false},
                 {HurtType::FLAME, false},         {HurtType::SHIELD, false}};
    for (const auto& c : cases)
        EXPECT_EQ(drone._Hurtable_AbsorbsDamage(c.type, nullptr), c.absorbed) << static_cast<int>(c.type);
    drone._Hurtable_Hurt(HurtType::COLLISION, nullptr, 1, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 2);
    // The hold is what marks the drone as thrown while its cooldown runs, so the same collision
    // hurt that was just refused now costs a point.
    drone._Holdable_Hold(drone.get_Body(), &prey, start, {0, 1}, Zividuz::Engine::HoldType::GRAB, 1);
    EXPECT_TRUE(drone._Hurtable_AbsorbsDamage(HurtType::COLLISION, nullptr));
    drone._Hurtable_Hurt(HurtType::COLLISION, nullptr, 1, {1, 0}, start, nullptr);
    EXPECT_EQ(drone.Health(), 1);
}

TEST_F(SentryDroneTest, AHoldLendsTheHoldersSideForTwoSecondsAndDropsItsFlight)
{
    SentryDrone& drone = Fly(start);
    EXPECT_EQ(drone.get_Affiliation(), static_cast<uint32_t>(AffiliationType::HUMAN_DEVICES));
    drone._Holdable_Hold(drone.get_Body(), &prey, start, {0, 1}, Zividuz::Engine::HoldType::GRAB, 1);
    EXPECT_EQ(drone.HoldTracker(), 2);
    EXPECT_EQ(drone.HoldAngle(), Vector2(0, 1));
    EXPECT_EQ(drone.get_Affiliation(), prey.get_Affiliation());
    // The hold itself changes the side at once, but gravity is checked only after a step, once the
    // drone's update has seen the running cooldown.
    Step();
    EXPECT_FLOAT_EQ(drone.BodyPoint()->gravityMultiplier, 1.0f) << "it falls while the hold cooldown runs";
    // With the step before, this makes 126 steps or 2.1 s, just past the two seconds of the hold.
    // The side and the floating flight both come back without any further call.
    Step(125);
    EXPECT_EQ(drone.get_Affiliation(), static_cast<uint32_t>(AffiliationType::HUMAN_DEVICES));
    EXPECT_FLOAT_EQ(drone.BodyPoint()->gravityMultiplier, 0.0f);

    // The earlier cooldown has run out, so this hold starts its progress from 0. With no holder to
    // take a side from, the drone keeps its own.
    drone._Holdable_Hold(drone.get_Body(), nullptr, start, {0, 1}, Zividuz::Engine::HoldType::GRAB, 1);
    EXPECT_EQ(drone.HoldAffiliation(), AffiliationType::HUMAN_DEVICES) << "a hold without a holder";
    EXPECT_NEAR(drone.get_HoldProgress(), 0.0f, 0.01f);
    // One second is within the two-second cooldown, so the next hold continues the first: progress
    // reads 0.25, where a fresh hold would read 0.
    Later(1.0);
    drone._Holdable_Hold(drone.get_Body(), &prey, start, {0, 1}, Zividuz::Engine::HoldType::GRAB, 1);
    EXPECT_NEAR(drone.get_HoldProgress(), 0.25f, 0.01f) << "a hold within the cooldown keeps the progress";
}

TEST_F(SentryDroneTest, AThrownDroneHittingAWallHurtsItselfAndAFlyingOneTurnsAway)
{
    // Sends a drone at the left wall at speed 12 and returns the panic spin it had before the
    // impact, so a caller can tell whether the impact changed it. With `held` the drone counts as
    // thrown; without it, the same impact is that of a flying drone.
    const auto throwAtLeftWall = [&](SentryDrone& drone, bool held) {
        if (held)
            drone._Holdable_Hold(drone.get_Body(), &prey, drone.get_Position(), {-1, 0},
                                 Zividuz::Engine::HoldType::GRAB, 1);
        world.Settle();
        // Both points get the same velocity, so the drone moves as one and the joint between them
        // does not take up the speed.
        drone.BodyPoint()->SetVelocity({-12, 0});
        drone.WeightBodyPoint()->SetVelocity({-12, 0});
        const Vector2 spin = drone.PanicSpin();
        // Stops at the first collision, so the checks see the drone right after the impact; the
        // limit of 20 ends the loop if it never reaches the wall.
        for (int i = 0; i < 20 && !drone.get_Collided(); ++i)
            Step();
        return spin;
    };
    SentryDrone& thrown = Fly({64, 100});
    const Vector2 spin = throwAtLeftWall(thrown, true);
    // The speed of 12 is halved to 6, which is above the limit of 4, so health goes from 2 to 1.
    EXPECT_EQ(thrown.Health(), 1) << "faster than 4 after halving: a point of health";
    EXPECT_NE(thrown.PanicSpin(), spin) << "and a new spin";
    EXPECT_TRUE(thrown.IsPanicking());

    SentryDrone& flying = Fly({64, 180});
    throwAtLeftWall(flying, false);
    EXPECT_EQ(flying.Health(), 2) << "without a hold it only turns";
    // The left wall's normal points to the right, so the new direction has an X close to 1.
    EXPECT_GT(flying.get_PropelDirection().X, 0.9f) << "along the wall's normal";
}

TEST_F(SentryDroneTest, OffFallsOnLiftsAndAWreckStaysAWreck)
{
    SentryDrone& drone = Fly(start);
    // No step follows before the checks: the sounds, gravity, sponge and grab priority must change
    // within the call itself.
    drone.SetOff();
    EXPECT_TRUE(drone.get_IsOff());
    EXPECT_FALSE(Sounding(drone.EngineSound()));
    EXPECT_FLOAT_EQ(drone.WeightBodyPoint()->gravityMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(drone.get_Body()->sponge, 0.0f);
    EXPECT_EQ(drone.get_Body()->grabImportance, GrabPriority::BACKGROUND);
    Step(30);
    EXPECT_GT(drone.get_Position().Y, start.Y + 10.0f) << "it drops";
    // Undoes the switch-off at once, again without a step: gravity goes back to 0, decay to 0.98
    // and sponge to 1.
    drone.SetOn();
    EXPECT_FALSE(drone.get_IsOff());
    EXPECT_TRUE(Sounding(drone.EngineSound()));
    EXPECT_FLOAT_EQ(drone.BodyPoint()->gravityMultiplier, 0.0f);
    EXPECT_FLOAT_EQ(drone.BodyPoint()->decay, 0.98f);
    EXPECT_FLOAT_EQ(drone.get_Body()->sponge, 1.0f);

    drone.ShortCircuit();
    EXPECT_TRUE(drone.IsDestroyed());
    EXPECT_EQ(drone.Health(), 0);
    // Both calls would give a working drone new values, flight from the first and one point of
    // health from the second. On a wreck neither may take effect.
    drone.SetOn();
    drone.SetDerelict();
    EXPECT_EQ(drone.Health(), 0) << "a wreck gets no health back";
    EXPECT_FLOAT_EQ(drone.BodyPoint()->gravityMultiplier, 1.0f) << "and does not float";
    EXPECT_FALSE(Sounding(drone.EngineSound()));
    drone.ShortCircuit();
    EXPECT_EQ(Played("sounds/sentry_drone/shortcircuit"), 1) << "a wreck cannot be shorted again";

    // This drone is made but never activated. Switching it off and on restores its body values,
    // while its sounds still depend on `Activate`.
    SentryDrone& seated = Make(start + Vector2(100, 0), &controller);
    seated.SetOff();
    seated.SetOn();
    EXPECT_FLOAT_EQ(seated.get_Body()->sponge, 1.0f) << "a seated drone gets its flight back";
    EXPECT_FALSE(Sounding(seated.EngineSound())) << "and stays silent until it is let go";
}

TEST_F(SentryDroneTest, ScriptsReachSetOnSetOffAndSetDerelictThroughTheRegistry)
{
    SentryDrone& drone = Fly(start);
    const Reflection::Type* type = Reflection::TypeOf<SentryDrone>();
    // Scripts find these methods by name, so the names are part of the contract: renaming one in
    // the class breaks the scripts that call it, and this lookup shows it.
    for (const char* name : {"SetOn", "SetOff", "SetDerelict"}) {
        const Reflection::Method* method = type->FindMethod(name);
        ASSERT_NE(method, nullptr) << name;
        EXPECT_TRUE(method->Markers().Has<Reflection::ScriptCallable>()) << name;
    }
    EXPECT_EQ(type->FindMethod("SetDestroyed"), nullptr) << "only the three reach scripts";
    // The methods are also run through the registry, with an empty argument list. The second call
    // comes while the drone is off, and being off does not stop it from becoming derelict.
    type->FindMethod("SetOff")->Invoke(&drone, {});
    EXPECT_TRUE(drone.get_IsOff());
    type->FindMethod("SetDerelict")->Invoke(&drone, {});
    EXPECT_TRUE(drone.NoAmmo());
}

TEST_F(SentryDroneTest, WithoutAControllerItPanicsAndNeverRaisesItsShield)
{
    // `Fly` would hand over the shared controller, so the drone is made and activated by hand to
    // leave it without one.
    SentryDrone& drone = Make(start, nullptr);
    drone.Activate(SentryDroneStartMode::IMMEDIATE);
    Step(30);
    EXPECT_TRUE(drone.IsPanicking());
    EXPECT_FALSE(drone.IsAlarmed());
    EXPECT_FALSE(drone.ShieldComponent().get_Active());
    EXPECT_EQ(world.directionalShakes.size(), 0u);
}

TEST_F(SentryDroneTest, TwoFlyingDronesPushEachOtherApart)
{
    // The centres start 16 apart while two bodies of radius 10 need 20, so the drones overlap by 4
    // at first. Ending more than 20 apart means they have separated completely.
    SentryDrone& a = Fly(start);
    SentryDrone& b = Fly(start + Vector2(16, 0));
    Step(30);
    EXPECT_GT(Vector2::Distance(a.get_Position(), b.get_Position()), 20.0f);
    EXPECT_TRUE(droneWorld.speedHurts.empty()) << "only a thrown drone hurts what it hits";
}

TEST_F(SentryDroneTest, ARayReportsAnEnemyAndPassesThroughAnInvisibleOne)
{
    SentryDrone& drone = Fly(start);
    const Vector2 p = drone.get_Position();
    // No step is run in this test, so the clock stands still and the direction worked out here is
    // the one the drone's ray 3 uses. The enemy's centre is 80 away and its radius is 6, so the
    // ray meets its rim at 74.
    PlacePrey(p + RayDirection(3) * 80.0f);
    Zividuz::Engine::Handle<> target;
    Vector2 at;
    EXPECT_TRUE(drone.DetectMonster(target, at));
    EXPECT_EQ(target.Value(), &prey);
    EXPECT_NEAR(Vector2::Distance(at, p), 74.0f, 1.5f) << "the hit point on the double's rim";
    EXPECT_NEAR(drone.RaysResults()[3].r.Length(), 74.0f, 1.5f) << "the ray ends on the enemy";
    // The counter starts at 2 and loses one with each detection: 1 here and 0 after the second
    // call below.
    EXPECT_EQ(drone.FirstTimeRay(), 1);
    // No ray may be longer than 300; the small extra allows for rounding in the length.
    for (const auto& ray : drone.RaysResults())
        EXPECT_LE(ray.r.Length(), 300.0f + 0.01f);

    // Copied now, because the next detection moves this record to the old results and writes a new
    // one in its place.
    const Vector2 first = drone.RaysResults()[3].r;
    prey.invisible = true;
    EXPECT_FALSE(drone.DetectMonster(target, at));
    // The handle still held the enemy from the first call, so a detection that finds nothing has
    // to clear it.
    EXPECT_EQ(target.Value(), nullptr);
    EXPECT_GT(drone.RaysResults()[3].r.Length(), 80.0f) << "the ray passes through to the wall or its end";
    EXPECT_EQ(drone.OldRaysResults()[3].r, first) << "the old record is kept for drawing";
    EXPECT_EQ(drone.FirstTimeRay(), 0);

    // The reset clears the record of ray 5 but leaves that of ray 0, so code that runs after a
    // reset cannot take every ray to be zero.
    drone.ResetDetector();
    EXPECT_EQ(drone.RaysResults()[5].r, Vector2());
    EXPECT_NE(drone.RaysResults()[0].r, Vector2()) << "ray 0 keeps its record";
}

TEST_F(SentryDroneTest, ABootingDroneReportsNothing)
{
    SentryDrone& drone = Fly(start, SentryDroneStartMode::BOOT);
    // The enemy is placed on ray 0 without a step in between, so the drone is still at the very
    // start of its boot and the ray has not turned.
    PlacePrey(drone.get_Position() + RayDirection(0) * 80.0f);
    Zividuz::Engine::Handle<> target;
    Vector2 at;
    // Booting holds back the report and not the cast: the ray is still cut short at the enemy's
    // rim, 80 less the radius of 6.
    EXPECT_FALSE(drone.DetectMonster(target, at));
    EXPECT_NEAR(drone.RaysResults()[0].r.Length(), 74.0f, 1.5f) << "the ray still ends on it";
}

} // namespace
