// The turret's mind: the sweep between its scan angles (through angle 0 too), the values a map
// may give it, the sight's sector and start-up, the lead, the warm-up and the cool-off.
#include "MachineWorld.h"

#include "scene/LevelException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace MachineTesting;

constexpr int32_t deg = 10000;

int RotateSounds(MachineWorld& world)
{
    const std::string revolution = world.FindSoundDescription("sounds/weapons/sentry_rotate_revolution")->Path();
    int n = 0;
    for (const PlayedSound& s : world.played)
        n += s.path == revolution ? 1 : 0;
    return n;
}

using TurretControllerTest = TurretRig;

TEST_F(TurretControllerTest, ARangeThroughZeroSweepsUpToItsEndTurnsBackAndSweepsDownToItsStart)
{
    Turret& turret = world.MakeTurret({256, 128}, 315 * deg, 45 * deg, 40 * deg, 1, 10 * deg);
    TurretController& c = *turret.Controller();
    EXPECT_EQ(c.MiddleAngle(), 0);
    EXPECT_FLOAT_EQ(c.AngleLimit(), 45.0f * deg);
    EXPECT_EQ(c.CurrentAngle(), 40 * deg);

    c.Update(); // 50° lies more than 45° past the middle: back, snapped to the end
    EXPECT_EQ(c.ScanDirection(), -1);
    EXPECT_EQ(c.CurrentAngle(), 45 * deg);
    EXPECT_EQ(RotateSounds(world), 1);
    c.Update();
    EXPECT_EQ(c.CurrentAngle(), 35 * deg);
    // Down through 0 without a jump: the angle goes negative and the aim follows it.
    for (int i = 0; i < 4; ++i)
        c.Update();
    EXPECT_EQ(c.CurrentAngle(), -5 * deg);
    EXPECT_NEAR(c.Aim().X, std::cos(-5.0f * 0.017453292f), 1e-5f);
    EXPECT_NEAR(c.Aim().Y, std::sin(-5.0f * 0.017453292f), 1e-5f);
    for (int i = 0; i < 4; ++i)
        c.Update();
    EXPECT_EQ(c.CurrentAngle(), -45 * deg);
    EXPECT_EQ(c.ScanDirection(), -1);
    c.Update(); // −55° lies beyond the start: up again from the start
    EXPECT_EQ(c.ScanDirection(), 1);
    EXPECT_EQ(c.CurrentAngle(), 315 * deg);
    EXPECT_EQ(RotateSounds(world), 2);
    EXPECT_FALSE(c.offensiveAction);
    EXPECT_FALSE(c.isAlarmed);
}

TEST_F(TurretControllerTest, WhatTheMapGivesIsReducedOrRefused)
{
    struct Case {
        int32_t a, b, init, direction;
        int32_t start, end, current, expectedDirection;
    };
    const Case cases[] = {
        {0, 90 * deg, -1, 0, 0, 90 * deg, 45 * deg, 1},                       // negative start: the middle; 0 is +1
        {-90 * deg, 3600000 + 10 * deg, 20 * deg, -7, 270 * deg, 10 * deg, 20 * deg, -1}, // reduced; sign only
        {10 * deg, 30 * deg, 3600000 + 15 * deg, 5, 10 * deg, 30 * deg, 15 * deg, 1},
    };
    for (const Case& k : cases) {
        TurretController c;
        c.Initialize(world, k.a, k.b, k.init, k.direction, 100, 900.0f);
        EXPECT_EQ(c.ScanAngleStart(), k.start) << k.a;
        EXPECT_EQ(c.ScanAngleEnd(), k.end) << k.b;
        EXPECT_EQ(c.CurrentAngle(), k.current) << k.init;
        EXPECT_EQ(c.ScanDirection(), k.expectedDirection) << k.direction;
    }
    for (const int32_t bad : {-1, 1800000, 2000000000}) {
        try {
            TurretController::ValidateRotationSpeed(bad, "turrets.json, a turret");
            ADD_FAILURE() << bad << " is refused";
        } catch (const Zividuz::Scene::LevelException& e) {
            EXPECT_NE(std::string(e.what()).find("turrets.json, a turret: \"RotationSpeed\" " + std::to_string(bad)),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_NO_THROW(TurretController::ValidateRotationSpeed(0, "x"));
    EXPECT_NO_THROW(TurretController::ValidateRotationSpeed(1799999, "x"));
}

TEST_F(TurretControllerTest, EqualScanAnglesHoldThatAngleWithoutASound)
{
    Turret& turret = world.MakeTurret({256, 128}, 90 * deg, 90 * deg, -1, 1, 5 * deg);
    TurretController& c = *turret.Controller();
    for (int i = 0; i < 30; ++i)
        c.Update();
    EXPECT_EQ(c.CurrentAngle(), 90 * deg);
    EXPECT_NEAR(c.Aim().Y, 1.0f, 1e-6f);
    EXPECT_EQ(RotateSounds(world), 0);
}

// A turret on the ceiling looking down over a 60° sector around straight down, left of the
// room's ledge.
struct SightTest : TurretRig {
    Turret* turret = nullptr;
    void SetUp() override
    {
        TurretRig::SetUp();
        turret = &world.MakeTurret({128, 40}, 60 * deg, 120 * deg, 90 * deg, 1, 1 * deg);
        // The sight is placed at the end of a step: the first step only aims it.
        Step(1);
    }
    TurretController& C() { return *turret->Controller(); }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            ++world.host.frame;
            C().Update();
        }
    }
};

TEST_F(SightTest, NothingIsSeenInTheLevelsFirstTwoSeconds)
{
    PlacePrey({128, 180});
    world.startTime = world.clock.time;
    Step(119);
    EXPECT_FALSE(C().isAlarmed);
    Step(2);
    EXPECT_TRUE(C().isAlarmed);
}

TEST_F(SightTest, TheSectorAndTheRadiusBoundWhatIsSeen)
{
    const Vector2 eyes = turret->get_Position();
    struct Case {
        Vector2 offset;
        bool seen;
    };
    const Case cases[] = {
        {{20, 100}, true},   // 78.7°
        {{-20, 100}, true},  // 101.3°
        {{100, 40}, false},  // 21.8°: in no sweep's sector
        {{-100, 20}, false}, // 168.7°
    };
    for (const Case& k : cases) {
        PlacePrey(eyes + k.offset);
        EXPECT_EQ(C().DetectionTest(*preyBody, eyes), k.seen) << k.offset.X << ", " << k.offset.Y;
    }
}

TEST_F(SightTest, ACamouflagedCreatureIsNotSeen)
{
    prey.invisible = true;
    PlacePrey({128, 180});
    Step(20);
    EXPECT_FALSE(C().isAlarmed);
    prey.invisible = false;
    Step(1);
    EXPECT_TRUE(C().isAlarmed);
}

TEST_F(SightTest, ItFiresOnlyOnceWarmedUpAndOnTargetAndKeepsTheWarmUpThroughTheCoolOff)
{
    PlacePrey({172, 180});
    Step(1);
    ASSERT_TRUE(C().isAlarmed);
    const double alarmedAt = world.clock.time;
    EXPECT_NEAR(C().AttackWarmupTime(), alarmedAt + 0.2, 1e-9);
    int firstFire = -1;
    for (int i = 1; i < 40 && firstFire < 0; ++i) {
        Step(1);
        if (C().offensiveAction)
            firstFire = i;
    }
    ASSERT_GE(firstFire, 12) << "not before 0.2 s (12 steps)";
    // On target: the published aim points at the still prey.
    Vector2 d = Vector2(172, 180) - turret->get_Position();
    d.Normalize();
    EXPECT_LT(Vector2::Distance(Vector2(C().aimX, C().aimY), d), 0.1f);

    // Lost for 1 s and found again: fired at without a new warm-up.
    RemovePrey();
    Step(60);
    EXPECT_TRUE(C().isAlarmed) << "the alarm holds for 2 s";
    EXPECT_FALSE(C().offensiveAction);
    PlacePrey({172, 180});
    Step(1);
    EXPECT_TRUE(C().offensiveAction);
}

TEST_F(SightTest, AfterLosingTheTargetItStaysStillForTwoSecondsThenSweepsOnFromItsLastAim)
{
    PlacePrey({172, 180});
    Step(30);
    ASSERT_TRUE(C().isAlarmed);
    const Vector2 lastAim = C().Aim();
    RemovePrey();
    Step(1);
    const int32_t resumed = static_cast<int32_t>(std::atan2(lastAim.Y, lastAim.X) * TurretController::radToBigDeg);
    EXPECT_EQ(C().CurrentAngle(), resumed);
    Step(118);
    EXPECT_TRUE(C().isAlarmed);
    EXPECT_EQ(C().CurrentAngle(), resumed) << "still while alarmed";
    Step(3);
    EXPECT_FALSE(C().isAlarmed);
    const int32_t swept = C().CurrentAngle() - resumed;
    EXPECT_TRUE(swept == 1 * deg || swept == 2 * deg) << swept << ": sweeping on from the last aim";
}

TEST_F(SightTest, ATargetFasterThanTheAimIsTrackedButNotFiredAt)
{
    PlacePrey({128, 140});
    Step(20);
    ASSERT_TRUE(C().offensiveAction) << "warmed up and on target";
    // Jumping 30° to and fro each step: the aim follows a fifth of the way and never closes in.
    for (int i = 0; i < 10; ++i) {
        const float a = (i % 2 == 0 ? 75.0f : 105.0f) * 0.017453292f;
        PlacePrey(turret->get_Position() + Vector2(std::cos(a), std::sin(a)) * 100.0f);
        Step(1);
        EXPECT_TRUE(C().isAlarmed) << i;
        EXPECT_FALSE(C().offensiveAction) << i;
    }
}

TEST_F(SightTest, TheLeadMovesTheAimAFifthOfTheWayEachStep)
{
    const Vector2 before = C().Aim();
    PlacePrey({152, 200});
    Step(1);
    Vector2 velocity;
    float time = 0;
    ASSERT_TRUE(Zividuz::Engine::EngineMath::AimProjectileAtMovingTarget(60.0f, turret->get_Position(),
                                                                          Vector2(152, 200), Vector2(), velocity, time));
    velocity.Normalize();
    Vector2 expected = before + (velocity - before) * 0.2f;
    EXPECT_NEAR(C().aimX, expected.X, 1e-5f);
    EXPECT_NEAR(C().aimY, expected.Y, 1e-5f);
}

} // namespace
