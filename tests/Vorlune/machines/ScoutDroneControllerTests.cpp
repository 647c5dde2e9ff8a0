// The scout drone's mind on the two-room map: the climb after a reset, whom it follows, the
// path goal's jumps, the charge on sight and its end at a wall, the hunt along the path around
// the wall, the hover home without a target and the quiet of an inactive mind.
#include "ScoutDroneWorld.h"

#include "scene/paths/PathFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace MachineTesting;

// Scenario base for the mind: Hunting puts a deployed drone and the quarry in place before Follow
// hands over the target, so the first step already sees the final layout. The quarry is a fixture
// member reached through a handle, and tests steer the hunt by writing quarry.at between steps.
struct ScoutDroneMind : ScoutRig {
    ScoutDrone& Hunting(Vector2 at, Vector2 target)
    {
        ScoutDrone& drone = world.MakeDrone(at);
        quarry.at = target;
        drone.Follow(Zividuz::Engine::Handle<>(&quarry));
        return drone;
    }
};

TEST_F(ScoutDroneMind, ItClimbsForHalfASecondAfterAResetEvenWithItsTargetBelow)
{
    ScoutDrone& drone = world.MakeDrone({120, 120});
    ScoutDroneController& c = *drone.Controller();
    ASSERT_NE(c.Follower(), nullptr);
    EXPECT_EQ(c.Follower()->pathCrawlerSpeed, 120.0f);
    EXPECT_EQ(c.Follower()->heuristicMultiplier, 1.5f);
    EXPECT_EQ(static_cast<int>(c.aimMode), 3);
    EXPECT_FALSE(c.IsClimbing()) << "a new mind is not climbing";
    drone.Deploy({120, 120}, 0, true);
    drone.Follow(Zividuz::Engine::Handle<>(&quarry));
    // The target lies 100 px straight below (y grows downwards), so a mind that chased at once
    // would ask for a positive y. A negative y in the loop therefore proves that the climb comes
    // before the hunt.
    quarry.at = {120, 220};
    EXPECT_EQ(c.LastPosition(), Vector2(120, 120));
    int climbing = 0;
    for (int i = 0; i < 40; ++i) {
        world.StepDrones();
        if (c.IsClimbing()) {
            ++climbing;
            EXPECT_TRUE(c.isMoving);
            EXPECT_LT(c.y, 0.0f) << "straight up";
            EXPECT_EQ(c.x, 0.0f);
        }
    }
    // Half a second is 30 steps at 60 steps a second, with one step of slack either way. The loop
    // runs 40 steps, so a climb that failed to end would be counted as more than 31.
    EXPECT_GE(climbing, 29);
    EXPECT_LE(climbing, 31);
    EXPECT_EQ(c.PathfinderEnemyPosition(), Vector2(120, 220)) << "the climb already takes the goal";
}

TEST_F(ScoutDroneMind, ANewDroneHoversWhereItWasPlaced)
{
    ScoutDrone& drone = world.MakeDrone({120, 120});
    EXPECT_EQ(drone.Controller()->LastPosition(), Vector2(120, 120)) << "not the level's origin";
    // Deployed with no thrust, it sags until its hover controller has learnt its weight.
    Vector2 drift;
    // Four seconds of flight. drift keeps the largest deviation on each axis, so a brief swing
    // fails the test even if the drone is back in place at the end.
    for (int i = 0; i < 240; ++i) {
        world.StepDrones();
        drift.X = std::max(drift.X, std::abs(drone.Position().X - 120));
        drift.Y = std::max(drift.Y, std::abs(drone.Position().Y - 120));
    }
    EXPECT_LT(drift.X, 4.0f);
    EXPECT_LT(drift.Y, 40.0f);
    EXPECT_LT(std::abs(drone.Position().Y - 120), 12.0f) << "and climbs back home";
}

TEST_F(ScoutDroneMind, ItFollowsOnlyFollowableFoesAndDropsOtherDrones)
{
    ScoutDrone& drone = world.MakeDrone({120, 120});
    ScoutDroneController& c = *drone.Controller();
    Prey notFollowable;
    drone.Follow(Zividuz::Engine::Handle<>(&notFollowable));
    EXPECT_FALSE(c.FollowedObject().IsValid());
    ScoutDrone& other = world.MakeDrone({160, 120});
    drone.Follow(Zividuz::Engine::Handle<>(&other));
    // Follow itself accepts another drone, unlike the unfollowable prey above. It is the next step
    // of the mind that drops it, hence the check on both sides of StepDrones.
    EXPECT_TRUE(c.FollowedObject().IsValid());
    world.StepDrones();
    EXPECT_FALSE(c.FollowedObject().IsValid()) << "never another scout drone";
    Quarry friendly;
    // Side 2 is the drone's own affiliation.
    friendly.side = 2;
    drone.Follow(Zividuz::Engine::Handle<>(&friendly));
    world.StepDrones();
    EXPECT_FALSE(c.FollowedObject().IsValid()) << "nor a friend";
}

TEST_F(ScoutDroneMind, ItChargesATargetInSightAndStopsWhenAWallComesBetween)
{
    ScoutDrone& drone = Hunting({200, 120}, {70, 120});
    ScoutDroneController& c = *drone.Controller();
    world.StepDrones();
    EXPECT_TRUE(c.offensiveAction && c.isAlarmed) << "within 256 px with a clear ray";
    EXPECT_EQ(c.PathfinderEnemyPosition(), Vector2(70, 120)) << "130 px from the drone's own spot";
    world.StepDrones();
    EXPECT_TRUE(drone.IsBombFuseActive());
    EXPECT_NEAR(c.AttackDirection().X, -1.0f, 0.05f);
    // Only 80 px from the old goal at (70, 120), so the goal stays. The target is now 2 px lower
    // than the drone's starting height, which tips the unit direction to about (-50, 2) / 50.04,
    // an X of -0.9992 instead of -1.
    quarry.at = {150, 122};
    world.StepDrones();
    EXPECT_EQ(c.PathfinderEnemyPosition(), Vector2(70, 120)) << "the goal moves only in jumps over 128 px";
    EXPECT_GT(c.AttackDirection().X, -1.0f) << "the charge aims at where the target is now";
    // About 164 px from the drone, still inside the 256 px range, so only the lost line of sight
    // can end the charge. It is about 279 px from the old goal, so the goal jumps in the same
    // step.
    quarry.at = {330, 20};
    world.StepDrones();
    EXPECT_FALSE(c.offensiveAction) << "the wall ends the charge";
    EXPECT_EQ(c.PathfinderEnemyPosition(), Vector2(330, 20));
}

TEST_F(ScoutDroneMind, ATargetSeenThroughTheGapFarAwayIsApproachedAlongThePath)
{
    ScoutDrone& drone = Hunting({40, 120}, {470, 120});
    ScoutDroneController& c = *drone.Controller();
    float before = Vector2::Distance(drone.Position(), quarry.at);
    for (int i = 0; i < 60; ++i) {
        world.StepDrones();
        // The quarry starts 430 px away. The rule is checked only while the distance exceeds 256
        // px, since a charge is allowed once the drone has come closer.
        if (Vector2::Distance(drone.Position(), quarry.at) > 256.0f) {
            EXPECT_FALSE(c.offensiveAction) << "step " << i;
        }
    }
    EXPECT_LT(Vector2::Distance(drone.Position(), quarry.at), before - 30.0f);
}

TEST_F(ScoutDroneMind, ItHuntsAroundTheWallThenChargesAndSawsTheTarget)
{
    // The wall stands on the straight line: the way is up through the gap and down again.
    ScoutDrone& drone = Hunting({200, 210}, {330, 210});
    // The saw works through body collisions, so the last check needs a quarry that can be touched.
    GiveQuarryABody();
    ScoutDroneController& c = *drone.Controller();
    int firstCharge = -1;
    float highest = 999;
    // Up to ten seconds, cut off at the first charge so that the position checked below is the one
    // where the charge began. Up is the smaller y, so highest is a minimum and starts at a value
    // well below the flight.
    for (int i = 0; i < 600 && firstCharge < 0; ++i) {
        world.StepDrones();
        highest = std::min(highest, drone.Position().Y);
        if (c.offensiveAction)
            firstCharge = i;
    }
    ASSERT_GE(firstCharge, 0) << "at " << drone.Position().X << "," << drone.Position().Y;
    EXPECT_LT(highest, 150.0f) << "it rose to the gap";
    EXPECT_GT(drone.Position().X, 240.0f) << "and went through it";
    for (int i = 0; i < 200 && quarry.hurts.empty(); ++i)
        world.StepDrones();
    EXPECT_FALSE(quarry.hurts.empty()) << "the charge ends in the saw";
}

TEST_F(ScoutDroneMind, WithoutATargetItHoversHomeGentlyAndAnInactiveMindStops)
{
    ScoutDrone& drone = Hunting({200, 120}, {100, 120});
    ScoutDroneController& c = *drone.Controller();
    world.StepDrones(3);
    ASSERT_TRUE(c.offensiveAction);
    const Vector2 home = c.LastPosition();
    drone.Follow(Zividuz::Engine::Handle<>());
    for (int i = 0; i < 30; ++i) {
        world.StepDrones();
        // The wish to move is capped at a length of 2 on the way home; the small addition only
        // absorbs rounding.
        EXPECT_LE(std::hypot(c.x, c.y), 2.0f + 1e-5f);
    }
    EXPECT_EQ(c.LastPosition(), home);
    EXPECT_LT(Vector2::Distance(drone.Position(), home), 24.0f);

    // Set by hand because the charge has already ended with the loss of the target. Otherwise the
    // check below would pass without the inactive mind clearing anything.
    c.offensiveAction = true;
    world.hasChamber = false;
    c.visibilityFrames = 0;
    world.StepDrones();
    EXPECT_FALSE(c.isActive);
    EXPECT_FALSE(c.offensiveAction);
    drone.Destroy();
    // The chamber is restored so that only the missing deployment can explain the quiet. Update is
    // called on the mind directly, so the result does not depend on whether the world steps a
    // destroyed drone.
    world.hasChamber = true;
    c.offensiveAction = c.isAlarmed = true;
    c.Update();
    EXPECT_FALSE(c.offensiveAction || c.isAlarmed) << "an undeployed drone's mind is quiet";
}

} // namespace
