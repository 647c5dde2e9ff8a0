/*
 * Drives SequenceActorController with two small actors and checks the inputs it writes. The
 * walking tests form a loop: the clock moves one fixed step, the path-finder works, Follow looks
 * at the human and writes x, y, isMoving and isRunning, and the human's Step turns these into the
 * position the next call sees. ActorFixture holds the room, the clock and the controller that this
 * loop shares, and a test builds a second one where it needs a fresh start. Tests that count calls
 * instead of time call the controller directly, while the clock and the actor stand still.
 */
#include "SequenceTestSupport.h"

#include "../scene/PathfindingTestSupport.h"

#include "engine/objects/Interface.h"
#include "gameplay/sequences/SequenceActorController.h"
#include "gameplay/sequences/SequenceHuman.h"
#include "scene/Layer.h"

#include <algorithm>
#include <cmath>

namespace SequenceTesting {
namespace {

using Sequences::SequenceActorController;
using PathfindingTesting::Centre;
using Framework::Point;

// A human that walks (2 px a step, 4 running) by its controller's inputs and stops at walls.
class TestHuman : public Engine::GameObject, public Sequences::SequenceHuman {
public:
    TestHuman(Scene::Level& level, Vector2 position) : level(level), position(position) {}
    Vector2 get_Position() override { return position; }
    // Only counts, so that a test can tell whether the controller got as far as asking the human
    // to refresh its sensors.
    void UpdateAISensors() override { ++sensorUpdates; }
    bool isClimbing() const override { return climbing; }
    void IsClimbing(bool value) override { climbing = value; }
    bool canClimb() const override { return climbable; }
    bool isOnTopOfLadder() const override { return onTop; }
    bool isAtBottomOfLadder() const override { return atBottom; }
    bool isAboveHuman() const override { return above; }
    bool isBelowHuman() const override { return below; }

    void Step(const Engine::Controller& controller)
    {
        // One point is tested, not a body, and a blocked move is dropped whole: with x and y both
        // set, a wall to the side also stops the vertical part.
        const float speed = controller.isRunning ? 4.0f : 2.0f;
        const Vector2 next = position + Vector2(controller.x, controller.y) * speed;
        if (!level.Foreground()->IsInsideCollision(next))
            position = next;
    }

    // A reference, so the fixture that holds the level must be declared before the human and
    // outlive it.
    Scene::Level& level;
    Vector2 position;
    int sensorUpdates = 0;
    // Tests set these by hand and Step leaves them alone. Of the six, climbing is the one the
    // controller can change, through IsClimbing.
    bool climbing = false, climbable = false, onTop = false, atBottom = false, above = false, below = false;
};

// A floating machine pushed by its inputs, with some drag.
class TestFloater : public Engine::GameObject {
public:
    // The FOLLOWABLE flag is what sets this apart from a plain GameObject, which FollowFloat
    // declines to steer.
    explicit TestFloater(Vector2 position) : Engine::GameObject(Engine::Interface::FOLLOWABLE), position(position) {}
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return velocity; }
    void Step(const Engine::Controller& controller)
    {
        // A constant input u settles at a velocity of 1.5u, since 0.8 * 1.5 + 0.3 = 1.5. With no
        // input a fifth of the velocity is lost each step: 1, 0.8, 0.64. The floater therefore
        // drifts on after the controller lets go.
        velocity = velocity * 0.8f + Vector2(controller.x, controller.y) * 0.3f;
        position += velocity;
    }
    Vector2 position, velocity{0, 0};
};

// The path-finding room (a wall down the middle with a gap in rows 6 to 8) and one controller.
struct ActorFixture {
    // Members are destroyed in reverse order, so the controller goes first, while the world and
    // the path-finder it was given still exist.
    PathfindingTesting::PathfindingLevel room{"pathfinding_room"};
    TestSequenceWorld world;
    SequenceActorController controller;

    explicit ActorFixture(float followDelay = 0.5f)
    {
        world.level = &room.level;
        world.physics = &room.world.physics;
        // The 1.0 becomes the period of runningCooldown, the 256 the path's pathCrawlerSpeed and
        // followDelay the period of followTimer.
        controller.Initialize(world, room.pathfinder(), Scene::Pathfinder::QueryFloaterNodes, 1.0f, 256.0f, 1024,
                              followDelay);
    }
    // Computes the path from where the actor stands before the test drives it.
    void Prime(Vector2 from, Vector2 destination, float distance = 16)
    {
        // Each round asks for the path and then lets the path-finder work on it. The clock moves
        // on by 20 steps, but the actor does not move.
        for (int i = 0; i < 20; ++i) {
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            controller.path->Update(from, destination, distance, 24);
            room.pathfinder().Update();
        }
        // A failed ASSERT leaves only Prime, not the test that called it, so the test would go on
        // without a usable path.
        ASSERT_FALSE(controller.path->IsScheduled);
        ASSERT_GT(controller.path->PathLength(), 0);
    }
    // One step: the clock, the path-finding ring, the follow call, the human's move.
    bool Follow(TestHuman& human, float radius, Vector2 destination, bool canRun = false)
    {
        // The order matters: the path-finder works on what earlier calls scheduled before Follow
        // looks at the path, and the human moves last, by the inputs just written.
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        room.pathfinder().Update();
        const bool arrived = controller.Follow(radius, destination, canRun);
        human.Step(controller);
        return arrived;
    }
};

TEST(SequenceActorController, InitializeSetsTheTimersAndTheFollower)
{
    // 0.75 differs from both the fixture's default of 0.5 and the cooldown of 1.0, so mixed-up
    // periods would show.
    ActorFixture f(0.75f);
    EXPECT_FLOAT_EQ(f.controller.followTimer->Period(), 0.75f);
    EXPECT_FLOAT_EQ(f.controller.runningCooldown->Period(), 1.0f);
    // Both timers start out finished, so a new controller may walk or run without first waiting
    // for them.
    EXPECT_TRUE(f.controller.followTimer->IsFinished());
    EXPECT_TRUE(f.controller.runningCooldown->IsFinished());
    EXPECT_FLOAT_EQ(f.controller.path->pathCrawlerSpeed, 256.0f);
    EXPECT_EQ(f.controller.Owner(), nullptr);
}

TEST(SequenceActorController, NothingToDriveReturnsTrueAndTouchesNoInput)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({4, 7}));
    TestFloater floater(Centre({4, 7}));
    Engine::GameObject plain;
    // Both are set up because FollowFloat throws without them; here its early return is what is
    // being tested.
    f.controller.SetupController1(1, 0, 0);
    f.controller.SetupController2(1, 0, 0);
    const auto untouched = [&] {
        // The odd values 0.5 and -0.5 reveal a controller that clears the inputs as well as one
        // that writes new ones.
        return f.controller.x == 0.5f && f.controller.y == -0.5f && f.controller.isMoving && !f.controller.isRunning;
    };
    f.controller.x = 0.5f;
    f.controller.y = -0.5f;
    f.controller.isMoving = true;

    f.controller.SetOwner(nullptr);
    EXPECT_TRUE(f.controller.Follow(8, Centre({20, 7}), true));
    EXPECT_TRUE(f.controller.FollowFloat(8, Centre({20, 7}), 0));
    f.controller.SetOwner(&plain);
    EXPECT_TRUE(f.controller.Follow(8, Centre({20, 7}), true)) << "not a human";
    EXPECT_TRUE(f.controller.FollowFloat(8, Centre({20, 7}), 0)) << "not followable";
    f.controller.SetOwner(&floater);
    EXPECT_TRUE(f.controller.Follow(8, Centre({20, 7}), true)) << "a floater is no human";
    f.controller.SetOwner(&human);
    // The human still exists, but its generation no longer matches the one it had at SetOwner, so
    // the controller treats it as gone.
    human.IncrementGeneration();
    EXPECT_EQ(f.controller.Owner(), nullptr);
    EXPECT_TRUE(f.controller.Follow(8, Centre({20, 7}), true)) << "stale";
    EXPECT_TRUE(untouched());
    EXPECT_EQ(human.sensorUpdates, 0);
}

TEST(SequenceActorController, AHumanWalksToItsDestinationRunningOnlyFarFromIt)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({2, 7}));
    f.controller.SetOwner(&human);
    const Vector2 destination = Centre({29, 7});
    bool arrived = false, ranFar = false, ranNear = false;
    int steps = 0;
    // The way is 27 columns of 16 px, or 432 px, which takes 216 steps even at walking speed. The
    // limit of 600 turns a human that never arrives into a failure instead of an endless loop.
    for (; steps < 600 && !arrived; ++steps) {
        // Measured before the call, because Follow decides from the state before the move. Taking
        // the larger value keeps a path that isn't computed yet from making a far goal look near.
        const float left = std::max(f.controller.path->GetTotalLength(), Vector2::Distance(human.position, destination));
        arrived = f.Follow(human, 24, destination, true);
        if (f.controller.isRunning)
            (left >= 24 + 168 ? ranFar : ranNear) = true;
    }
    EXPECT_TRUE(arrived);
    // 36 is one and a half times the radius of 24, the distance that still counts as arrived in
    // the open.
    EXPECT_LT(Vector2::Distance(human.position, destination), 36.0f);
    EXPECT_TRUE(ranFar);
    EXPECT_FALSE(ranNear);
    EXPECT_EQ(f.controller.x, 0.0f);
    EXPECT_FALSE(f.controller.isMoving);
    // Arrived, it stays arrived and still.
    EXPECT_TRUE(f.Follow(human, 24, destination, true));
    EXPECT_FALSE(f.controller.isMoving);
}

TEST(SequenceActorController, OneAndAHalfRadiiInTheOpenCountAsArrivedMovingOrNot)
{
    for (const bool moving : {false, true}) {
        ActorFixture f;
        TestHuman human(f.room.level, Centre({4, 7}));
        f.controller.SetOwner(&human);
        // 60 px lies outside the radius of 50 but inside 1.5 * 50 = 75, so only the wider limit
        // can make this an arrival.
        const Vector2 destination = human.position + Vector2(60, 0);
        f.Prime(human.position, destination);
        // Inputs left over from an earlier walk; arriving has to clear them whether or not the
        // human counted as moving.
        f.controller.isMoving = moving;
        f.controller.x = 1;
        EXPECT_TRUE(f.Follow(human, 50, destination)) << moving;
        EXPECT_FALSE(f.controller.isMoving);
        EXPECT_EQ(f.controller.x, 0.0f);
        EXPECT_FALSE(f.controller.followTimer->IsFinished()) << "the timer restarts where the human should be";
    }
}

TEST(SequenceActorController, WhileTheFollowTimerRunsTheHumanWaits)
{
    ActorFixture f(1.0f);
    TestHuman human(f.room.level, Centre({4, 7}));
    f.controller.SetOwner(&human);
    // The goal is 10 px away, within the radius, so the human arrives at once and this restarts
    // the follow timer of one second.
    EXPECT_TRUE(f.Follow(human, 24, human.position + Vector2(10, 0)));
    const Vector2 start = human.position;
    // The destination jumps away: the human must move, but waits one follow delay first.
    const Vector2 far = Centre({14, 7});
    for (int i = 0; i < 55; ++i)
        EXPECT_FALSE(f.Follow(human, 24, far)) << i;
    EXPECT_EQ(human.position, start);
    // 55 + 30 = 85 steps in all, well past the 60 that make up the delay of one second.
    for (int i = 0; i < 30; ++i)
        f.Follow(human, 24, far);
    EXPECT_GT(human.position.X, start.X);
}

TEST(SequenceActorController, ADestinationBehindAWallIsNeverReachedWhileNear)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({12, 3}));
    f.controller.SetOwner(&human);
    // The straight distance of 100 is within the radius of 200 too, so it is the wall between that
    // prevents an arrival. The 120 steps last two seconds, four times the follow delay, so the
    // human isn't merely waiting for the timer.
    const Vector2 start = human.position;
    // 100 px away through the wall of column 16; the way round is shorter than the radius.
    for (int i = 0; i < 120; ++i)
        EXPECT_FALSE(f.Follow(human, 200, start + Vector2(100, 0))) << i;
    EXPECT_EQ(human.position, start);
    EXPECT_FALSE(f.controller.isMoving);
}

TEST(SequenceActorController, AReversalWaitsThreeStepsAndTurnsOnTheFourth)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({15, 7}));
    f.controller.SetOwner(&human);
    // Walking right, then the destination is far to the left.
    f.Prime(human.position, Centre({3, 7}));
    f.controller.x = 1;
    f.controller.isMoving = true;
    // Follow is called directly, so neither clock, path nor human moves between the calls: the
    // wait is counted in calls, not in time.
    for (int i = 1; i <= 3; ++i) {
        f.controller.Follow(8, Centre({3, 7}), false);
        EXPECT_EQ(f.controller.x, 1.0f) << i;
    }
    f.controller.Follow(8, Centre({3, 7}), false);
    EXPECT_EQ(f.controller.x, -1.0f);
    EXPECT_EQ(f.controller.turningFrames, 0);

    // The same for a change of the vertical input, here on a ladder between its ends.
    ActorFixture g;
    TestHuman climber(g.room.level, Centre({4, 4}));
    // onTop and atBottom stay false, which places the climber between the ladder's ends.
    climber.climbing = climber.climbable = true;
    g.controller.SetOwner(&climber);
    g.Prime(climber.position, Centre({4, 13}));
    // Here the input starts from 0, not from the opposite direction, and still waits three calls
    // before it becomes 1, which is downward.
    for (int i = 1; i <= 3; ++i) {
        g.controller.Follow(8, Centre({4, 13}), false);
        EXPECT_EQ(g.controller.y, 0.0f) << i;
        EXPECT_EQ(g.controller.x, 0.0f) << "between the ends only the vertical input";
    }
    g.controller.Follow(8, Centre({4, 13}), false);
    EXPECT_EQ(g.controller.y, 1.0f);
    EXPECT_FALSE(g.controller.isRunning);
}

TEST(SequenceActorController, AtALaddersEndASidewaysGoalTakesTheHumanOff)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({4, 7}));
    human.climbing = human.atBottom = true;
    f.controller.SetOwner(&human);
    // Up to ten steps are allowed, as no Prime has computed the path beforehand. The loop ends as
    // soon as the controller calls IsClimbing(false).
    for (int i = 0; i < 10 && human.climbing; ++i)
        f.Follow(human, 8, Centre({12, 7}));
    EXPECT_FALSE(human.climbing);
    EXPECT_GT(human.sensorUpdates, 0);
}

TEST(SequenceActorController, RunningWaitsASecondAfterTheHumanWasClose)
{
    ActorFixture f;
    TestHuman human(f.room.level, Centre({2, 7}));
    f.controller.SetOwner(&human);
    // Close to a goal (within r + 168), then a far one: running waits for the cooldown.
    f.Follow(human, 24, Centre({8, 7}), true);
    // The first goal was 6 columns or 96 px away, inside 24 + 168 = 192, which restarts the
    // cooldown. While waiting, the human walks about 120 of the 432 px to the far goal, so some
    // 312 remain and the distance alone would allow running.
    int firstRun = -1;
    // The comma drops Follow's result: only isRunning after the step counts. If the human never
    // runs, firstRun stays -1 and fails the check below.
    for (int i = 0; i < 120 && firstRun < 0; ++i)
        if (f.Follow(human, 24, Centre({29, 7}), true), f.controller.isRunning)
            firstRun = i;
    EXPECT_GE(firstRun, 58);
    EXPECT_LE(firstRun, 62);
    // Without leave to run, never.
    ActorFixture g;
    TestHuman walker(g.room.level, Centre({2, 7}));
    g.controller.SetOwner(&walker);
    // 100 steps of 2 px leave at least 232 px to go, still above 192, so only the missing leave
    // holds the human back.
    for (int i = 0; i < 100; ++i) {
        g.Follow(walker, 24, Centre({29, 7}), false);
        EXPECT_FALSE(g.controller.isRunning);
    }
}

TEST(SequenceActorController, AFloaterIsSteeredByItsTwoControllersAndArrives)
{
    ActorFixture f;
    TestFloater floater(Centre({4, 7}));
    f.controller.SetOwner(&floater);
    f.controller.SetupController1(0.5f, 0.0f, 0.0f);
    f.controller.SetupController2(0.5f, 0.0f, 0.0f);
    const Vector2 destination = Centre({10, 7});
    // The first call aims at the floater itself.
    f.controller.FollowFloat(16, destination, 0);
    EXPECT_EQ(f.controller.target, floater.position);
    EXPECT_EQ(f.controller.x, 0.0f);
    EXPECT_TRUE(f.controller.isMoving);
    bool arrived = false;
    for (int i = 0; i < 600 && !arrived; ++i) {
        f.world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        f.room.pathfinder().Update();
        arrived = f.controller.FollowFloat(16, destination, 0);
        // The error is held to a length of 3.
        EXPECT_LE(std::hypot(f.controller.x, f.controller.y), 1.5f + 1e-4f);
        // The floater also moves after the call that reports arrival, so the checks below see it
        // one step later.
        floater.Step(f.controller);
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(Vector2::Distance(floater.position, destination), 16.0f);
    // The squared length of 0.25 means a speed below 0.5 px a step: the floater has nearly stopped
    // and isn't just flying past.
    EXPECT_LT(floater.velocity.LengthSquared(), 0.25f);
}

TEST(SequenceActorController, AFloatersTargetKeepsThirtyPixelsFromAWall)
{
    ActorFixture f;
    // The wall of column 16 begins at x = 256; the floater floats 10 px left of it.
    TestFloater floater(Vector2(246, 40));
    f.controller.SetOwner(&floater);
    f.controller.SetupController1(1, 0, 0);
    f.controller.SetupController2(1, 0, 0);
    // The goal is the floater's own position, so a target that differs from it was moved by the
    // wall: 256 - 30 = 226.
    f.controller.FollowFloat(4, floater.position, 0);
    EXPECT_NEAR(f.controller.target.X, 226.0f, 0.01f);
    EXPECT_EQ(f.controller.target.Y, 40.0f);
    // And on the other side of the wall, 10 px right of it (x = 272).
    ActorFixture g;
    TestFloater other(Vector2(282, 40));
    g.controller.SetOwner(&other);
    g.controller.SetupController1(1, 0, 0);
    g.controller.SetupController2(1, 0, 0);
    g.controller.FollowFloat(4, other.position, 0);
    // 272 + 30 = 302, measured from the wall's right face.
    EXPECT_NEAR(g.controller.target.X, 302.0f, 0.01f);
}

TEST(SequenceActorController, FollowFloatWithoutItsControllersFailsClearly)
{
    ActorFixture f;
    TestFloater floater(Centre({4, 7}));
    f.controller.SetOwner(&floater);
    // With both controllers absent, the first one is the one reported. FAIL leaves the test, so it
    // is reached only when nothing was thrown.
    try {
        f.controller.FollowFloat(8, Centre({8, 7}), 0);
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("SetupController1"), std::string::npos) << error.what();
    }
    // The same fixture goes on after the exception, and now only the second controller is left to
    // complain about.
    f.controller.SetupController1(1, 0, 0);
    try {
        f.controller.FollowFloat(8, Centre({8, 7}), 0);
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("SetupController2"), std::string::npos) << error.what();
    }
}

TEST(SequenceActorController, AimUtilityAndReset)
{
    // No Initialize here: aiming, the utility action and Reset work without a world, a path or an
    // owner.
    SequenceActorController controller;
    // The aim is the second point minus the first and isn't normalised: 15 - 10 = 5 and 5 - 20 =
    // -15.
    controller.Aim(Vector2(10, 20), Vector2(15, 5));
    EXPECT_EQ(controller.aimX, 5.0f);
    EXPECT_EQ(controller.aimY, -15.0f);
    controller.DoUtility();
    int held = 0;
    for (int i = 0; i < 15; ++i) {
        // One DoUtility holds the action for ten Updates, i = 0 to 9, and the eleventh releases
        // it.
        controller.Update();
        held += controller.utilityAction ? 1 : 0;
        EXPECT_EQ(controller.utilityAction, i < 10) << i;
    }
    EXPECT_EQ(held, 10);

    controller.x = controller.y = 1;
    controller.interaction = controller.interactionSpecial = controller.offensiveAction = controller.utilityAction = true;
    controller.isMoving = controller.isRunning = controller.isDroppingWeapon = controller.isSneaking = true;
    // Starts the hold again so that Reset has a frame count to clear; left standing, it could
    // press the action again in later Updates.
    controller.DoUtility();
    controller.Reset();
    EXPECT_EQ(controller.x, 0.0f);
    EXPECT_EQ(controller.y, 0.0f);
    EXPECT_EQ(controller.aimX, 0.0f);
    EXPECT_EQ(controller.aimY, 0.0f);
    EXPECT_EQ(controller.utilityFrames, 0);
    EXPECT_FALSE(controller.interaction || controller.interactionSpecial || controller.offensiveAction ||
                 controller.utilityAction || controller.isMoving || controller.isRunning || controller.isDroppingWeapon);
    EXPECT_TRUE(controller.isSneaking) << "not an input the controller drives";
}

} // namespace
} // namespace SequenceTesting
