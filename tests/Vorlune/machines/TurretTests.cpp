// The turret: its step order and detection output, one shot per cycle of its shooting
// animation for each projectile type, switching it off, and what it answers as an enemy.
#include "MachineWorld.h"

#include "engine/objects/HurtType.h"
#include "gameplay/ai/Brain.h"
#include "particles/CPUParticleSystem.h"
#include "physics/GrabPriority.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MachineTesting;

constexpr int32_t deg = 10000;

// A ceiling turret over a still creature double straight below it.
struct TurretTest : TurretRig {
    // The rotation speed is 0 and the initial angle 90°, so the turret already points straight
    // down at the prey, 120 px below it. Alarm and shots then depend on the warm-up and not on
    // where a sweep happens to be.
    Turret& Make(TurretProjectileType type = TurretProjectileType::BULLET, bool on = true)
    {
        Turret& turret = world.MakeTurret({256, 40}, 60 * deg, 120 * deg, 90 * deg, 1, 0, on, type);
        PlacePrey({256, 160});
        return turret;
    }
    // The steps (counted from the call) at which the pool grew.
    std::vector<int> GrowthSteps(Zividuz::Particles::CPUParticleSystem& pool, int steps)
    {
        // A step is listed once however many particles it added, so a shot of 8 flames counts as
        // one. Any change of the count is taken for growth, which holds as long as no particle
        // expires during the steps; the callers check the total against the number of shots.
        std::vector<int> at;
        int last = pool.UsedParticles();
        for (int i = 0; i < steps; ++i) {
            world.StepTurrets();
            if (pool.UsedParticles() != last)
                at.push_back(i);
            last = pool.UsedParticles();
        }
        return at;
    }
    int Heard(const std::string& path)
    {
        int n = 0;
        // The sounds heard are recorded under their full path, so the short name is resolved
        // through its description first.
        const std::string full = world.FindSoundDescription(path)->Path();
        for (const auto& h : world.heard.heard)
            n += h.path == full ? 1 : 0;
        return n;
    }
};

TEST_F(TurretTest, TheDetectionOutputFollowsTheAlarmAndReachesAWiredNode)
{
    Turret& turret = Make();
    Zividuz::Gameplay::Logic::Nodes::State& wired = *world.circuit.State(false);
    turret.get_DetectionState()->ConnectTo(&wired);
    EXPECT_EQ(turret.Body()->grabImportance, Zividuz::Physics::GrabPriority::CANT_GRAB_SHIELDED);
    world.StepTurrets(3);
    EXPECT_TRUE(turret.IsAlarmed());
    EXPECT_EQ(turret.get_DetectionState()->Value(), 1.0f);
    EXPECT_TRUE(wired.IsOn()) << "scripts can raise alarms from it";
    RemovePrey();
    // The alarm holds for 2 s, which is 120 steps at 60 per second; 125 leaves a few to spare.
    world.StepTurrets(125);
    EXPECT_FALSE(turret.IsAlarmed()) << "calm 2 s after losing the creature";
    EXPECT_FALSE(wired.IsOn());

    // The grab priority is checked after a further step, in which the turret takes up the new
    // state of its circuit node.
    turret.get_CircuitNode()->SetState(0);
    world.StepTurrets();
    EXPECT_EQ(turret.Body()->grabImportance, Zividuz::Physics::GrabPriority::CANT_GRAB);
}

TEST_F(TurretTest, ABulletTurretFiresOneOwnedBulletPerCycleWithItsSparksCasingShakeAndSound)
{
    Turret& turret = Make();
    auto& bullets = set->Bullets();
    const std::vector<int> shots = GrowthSteps(bullets, 100);
    // The warm-up takes 0.2 s, or 12 steps, and a cycle another 12, so 100 steps leave room for at
    // least five shots. The effects below are checked against the number actually fired.
    ASSERT_GE(shots.size(), 5u);
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], 12) << "one shot per 0.2 s cycle";
    const auto count = static_cast<int>(shots.size());
    EXPECT_EQ(bullets.UsedParticles(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(bullets.UserData()[static_cast<std::size_t>(i)].Value(), &turret);
    // The last shot's bullet: from 32 px along the aim, at 60 px per step.
    const Vector2 d = turret.NormalizedAim();
    // The newest bullet is the last in the pool. StepTurrets does not move the bullets, so it
    // still lies at the muzzle, about (256, 72), though its velocity is 60 px per step.
    const auto last = static_cast<std::size_t>(count - 1);
    EXPECT_NEAR(Vector2::Distance(bullets.Positions()[last], turret.get_Position() + d * 32.0f), 0.0f, 0.5f);
    EXPECT_NEAR(bullets.Velocities()[last].Length(), 60.0f, 0.5f);
    EXPECT_EQ(set->Sparks().UsedParticles(), 7 * count);
    EXPECT_EQ(set->Casings().UsedParticles(), count);
    EXPECT_EQ(set->MachineGunFlameCone().UsedParticles(), count);
    EXPECT_EQ(Heard("sounds/weapons/turret"), count);
    EXPECT_EQ(world.shakes.size(), static_cast<std::size_t>(count));
    ASSERT_FALSE(world.shakes.empty());
    EXPECT_EQ(world.shakes.back(), (std::pair<float, float>(60.0f, 0.3f)));
    ASSERT_EQ(world.directionalShakes.size(), static_cast<std::size_t>(count));
    EXPECT_FLOAT_EQ(world.directionalShakes.back().second, 0.1f);
    ASSERT_EQ(world.vibrations.size(), static_cast<std::size_t>(count));
    const float distance = Vector2::Distance(world.cameraCenter, turret.get_Position() + d * 32.0f);
    // The vibration weakens with the muzzle's distance from the camera's centre: full strength up
    // to 56 px, and at 120 px 64 / 128 = 0.5.
    EXPECT_NEAR(world.vibrations.back().second, std::min(1.0f, 64.0f / (distance + 8.0f)), 1e-4f);
}

TEST_F(TurretTest, AFlameTurretSprays8FlamesPerShotAndTheScoutProbeNothing)
{
    Turret& flame = Make(TurretProjectileType::FLAME);
    const std::vector<int> shots = GrowthSteps(set->Flames(), 40);
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(set->Flames().UsedParticles(), 8 * static_cast<int>(shots.size()));
    EXPECT_EQ(set->Bullets().UsedParticles(), 0);
    // The first shot's flames leave at staggered speeds, in steps of 60 × 0.025 = 1.5: from 3 px
    // per step for the first to 13.5 for the eighth.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(set->Flames().Velocities()[static_cast<std::size_t>(i)].Length(), 60.0f * 0.025f * (i + 2), 1e-3f);
    // Both turrets share the set's pools and the world's records. The flame turret is switched off
    // and stepped before these are emptied, so that what is counted afterwards comes from the
    // probe.
    flame.get_CircuitNode()->SetState(0);
    world.StepTurrets();
    RemovePrey();
    world.shakes.clear();
    world.vibrations.clear();
    for (auto* pool : {&set->Flames(), &set->Sparks(), &set->Casings(), &set->MachineGunFlameCone()})
        pool->Clear();

    Turret& probe = world.MakeTurret({100, 40}, 60 * deg, 120 * deg, 90 * deg, 1, 0, true, TurretProjectileType::SCOUT_PROBE);
    PlacePrey({100, 160});
    world.StepTurrets(60);
    EXPECT_TRUE(probe.IsAlarmed());
    EXPECT_EQ(probe.get_DetectionState()->Value(), 1.0f);
    EXPECT_TRUE(probe.IsShooting()) << "it locks on and cycles its shooting";
    EXPECT_GE(world.vibrations.size(), 3u) << "with the pad's vibration";
    EXPECT_EQ(set->Bullets().UsedParticles() + set->Flames().UsedParticles() + set->Sparks().UsedParticles() +
                  set->Casings().UsedParticles(),
              0);
    EXPECT_TRUE(world.shakes.empty());
    // The probe is no threat even while alarmed, unlike a bullet turret, whose level rises to
    // TURRET.
    EXPECT_EQ(probe.get__HasBrain_Brain()->ThreatLevel(), Zividuz::Gameplay::Objects::Components::ThreatLevel::NONE);
}

TEST_F(TurretTest, SwitchedOffItKeepsItsAimAndStopsFiringAtOnce)
{
    Turret& turret = Make();
    // Half a second is enough to get through the warm-up and into the shooting cycle.
    world.StepTurrets(30);
    ASSERT_TRUE(turret.IsShooting());
    ASSERT_TRUE(turret.RotationSound()->IsPlaying());
    const Vector2 aim = turret.Aim();
    turret.get_CircuitNode()->SetState(0);
    world.StepTurrets();
    EXPECT_FALSE(turret.IsShooting());
    EXPECT_FALSE(turret.Controller()->offensiveAction);
    // Counted after the step that switches it off. The prey stays in sight for the next 40 steps,
    // more than three cycles, so a turret still firing would add bullets.
    const int bullets = set->Bullets().UsedParticles();
    world.StepTurrets(40);
    EXPECT_EQ(set->Bullets().UsedParticles(), bullets);
    EXPECT_EQ(turret.Aim(), aim);
}

TEST_F(TurretTest, ItCannotBeHurtAndIsAThreatOfTwoWhileAlarmed)
{
    Turret& turret = Make();
    auto* brain = turret.get__HasBrain_Brain();
    EXPECT_EQ(brain->ThreatLevel(), Zividuz::Gameplay::Objects::Components::ThreatLevel::NONE);
    // The hostility is 2 even before the alarm; the threat level is what changes with it.
    EXPECT_EQ(brain->HostilityLevel(), 2);
    EXPECT_EQ(brain->CameraOffset, 70.0f);
    world.StepTurrets(3);
    EXPECT_EQ(brain->ThreatLevel(), Zividuz::Gameplay::Objects::Components::ThreatLevel::TURRET);
    turret._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 1e6f, {}, {}, nullptr);
    EXPECT_FALSE(turret.get__Hurtable_IsDead());
    EXPECT_FALSE(turret._Hurtable_AbsorbsDamage(Zividuz::Engine::HurtType::MELEE, nullptr));
    EXPECT_EQ(turret.get_Affiliation(), 2u);
    // While alarmed, the enemy position is the prey's, not the turret's own (256, 40).
    EXPECT_EQ(turret.get_EnemyPosition(), Vector2(256, 160));
}

} // namespace
