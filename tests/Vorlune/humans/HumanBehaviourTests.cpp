/*
 * Exercises the human behaviour controller in its NORMAL, PANIC and ARMED modes inside a small
 * loaded room. The NORMAL and PANIC tests write wall flags, enemy positions and action modes
 * straight into the human and its controller, then trigger one decision through SetActionMode,
 * PlayActionMode or the action timeout while the clock is moved by hand. The ARMED tests instead
 * step the world with a physical enemy, so that sighting, keeping distance and firing come out of
 * the normal update. The modes' random choices are checked by repetition and counted results, or
 * by times just before and just after a limit.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <cmath>
#include <memory>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::AI::HumanController;
using Mode = HumanController::BehaviorMode;
using Action = HumanController::ActionMode;

namespace {

// Reports itself as hurtable, alive and on the MONSTERS side for its whole life, so it cannot stop
// being a valid enemy halfway through a test.
struct Target : Engine::GameObject {
    Target() : GameObject(Interface::HURTABLE) {}
    uint32_t get_Affiliation() override { return static_cast<uint32_t>(AffiliationType::MONSTERS); }
    bool get__Hurtable_IsDead() override { return false; }
};

// Gives a game object a physical presence. The body keeps a pointer to the point beside it, so the
// point is declared first to be built before the body and destroyed after it. The owner is held as
// a raw pointer and must outlive the piece.
struct Piece {
    Piece(HumanWorld& w, Engine::GameObject* owner, Vector2 at)
        : point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        body.userData = owner;
        body.collisionFlags = CollisionMask::LIGHT_BIOMASS;
        body.Activate();
        body.UpdateAABB();
    }
    void MoveTo(Vector2 at)
    {
        point.TeleportTo(at);
        // TeleportTo acts on the point alone, which knows nothing of the body, so the bounding box
        // has to be refreshed here to match the new place.
        body.UpdateAABB();
    }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// Lets a human count as armed while drawing, shooting and updating do nothing, so no shot can
// disturb the behaviour under test.
struct TestWeapon : Zividuz::Gameplay::Weapons::Weapon {
    explicit TestWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world) : Weapon(world, "test", 1) {}
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Engine::GameObject*, Vector2, Vector2, bool) override {}
    void Update() override {}
};

// creature_room: 512 × 256, floor top at y 240, walls at x 16 and 496, a 48-px step from x 416.
struct Behaviours : ::testing::Test {
    // Declared first and therefore destroyed last: the piece's body refers to this world's
    // physics, and the piece also goes before the target it points to.
    HumanWorld world;
    std::unique_ptr<Target> target;
    std::unique_ptr<Piece> piece;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.allDuties = true;
    }
    void Step(int n = 1)
    {
        world.Step(n);
        world.Settle();
    }
    Human& Make(Vector2 feet, int facing = 1)
    {
        HumanConfig config;
        config.facingDirection = facing;
        return world.Humans().NewHuman(feet, config);
    }
    Piece& Enemy(Vector2 at)
    {
        target = std::make_unique<Target>();
        piece = std::make_unique<Piece>(world, target.get(), at);
        return *piece;
    }
    // Moves the clock without stepping the world, then lets the mode's timeout fire if due.
    void Wait(HumanController& mind, double seconds)
    {
        // Only the action timeout is polled, so the blocked flags and the imagined enemy stay
        // exactly as the test set them.
        world.clock.time += seconds;
        mind.ActionTimeout().Update();
    }
    // Clears all four flags so that a test can then set single ones and put a wall or ledge beside
    // the human, wherever it really stands.
    static void Unblock(Human& human)
    {
        human.isNearWallOnLeft = human.isNearWallOnRight = human.isOnLeftEdge = human.isOnRightEdge = false;
    }
};

} // namespace

TEST_F(Behaviours, NormalWalkingTakesTheOpenSideAndReThinksAtABlockedOne)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    struct Case {
        const char* name;
        bool wallLeft, ledgeRight;
        int expected; // 2: either side
    };
    for (const Case& c : {Case{"open", false, false, 2}, Case{"between a wall and a ledge", true, true, 0},
                          Case{"wall on the left", true, false, 1}, Case{"ledge on the right", false, true, -1}}) {
        SCOPED_TRACE(c.name);
        Unblock(human);
        human.isNearWallOnLeft = c.wallLeft;
        human.isOnRightEdge = c.ledgeRight;
        // Written straight to the field to get a known starting state without running what
        // entering THINKING would do; the SetActionMode call that follows is what picks the
        // direction.
        mind.actionMode = Action::THINKING;
        mind.SetActionMode(Action::WALKING);
        if (c.expected == 2)
            EXPECT_NE(mind.walkDirection, 0);
        else
            EXPECT_EQ(mind.walkDirection, c.expected);
        EXPECT_EQ(mind.Behavior(Mode::NORMAL).parent, &mind);
    }
    // Walking right into the ledge: it stops, thinks at once, and will go left.
    Unblock(human);
    human.isOnRightEdge = true;
    // The direction is already turned to -1 when the call returns, in the same step that stops the
    // human and switches it to THINKING.
    mind.walkDirection = 1;
    mind.Behavior(Mode::NORMAL).PlayActionMode(Action::WALKING);
    EXPECT_EQ(mind.x, 0.0f);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
    EXPECT_EQ(mind.walkDirection, -1);
    // Between two walls it stands.
    human.isNearWallOnLeft = true;
    // The right ledge flag is still set from the step above, so with the left wall both sides are
    // closed and the direction stays 0.
    mind.walkDirection = 0;
    mind.Behavior(Mode::NORMAL).PlayActionMode(Action::WALKING);
    EXPECT_EQ(mind.walkDirection, 0);
    EXPECT_EQ(mind.x, 0.0f);
}

TEST_F(Behaviours, NormalThinkingWaitsThenWalksOrIdlesAndEachModeKeepsItsTime)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    Unblock(human);
    struct Case {
        Action from, entered;
        double before, after;
        Action next;
    };
    // Each pair of times brackets one timeout: thinking ends between 0.19 and 0.41 s, idling at
    // about 1 s, utility at about 2 s. The mode left behind decides what follows thinking, so
    // walking leads to idling and idling to walking.
    for (const Case& c : {Case{Action::WALKING, Action::THINKING, 0.19, 0.41, Action::IDLE},
                          Case{Action::IDLE, Action::THINKING, 0.19, 0.41, Action::WALKING},
                          Case{Action::THINKING, Action::IDLE, 0.99, 1.01, Action::THINKING},
                          Case{Action::THINKING, Action::UTILITY, 1.99, 2.01, Action::THINKING}}) {
        SCOPED_TRACE(std::string(HumanController::ActionModeName(c.from)) + " to " +
                     HumanController::ActionModeName(c.entered));
        // Drops the timeout left by the previous case, which could otherwise fire during this one.
        mind.ActionTimeout().Unschedule();
        mind.actionMode = c.from;
        mind.SetActionMode(c.entered);
        ASSERT_EQ(mind.actionMode, c.entered);
        Wait(mind, c.before);
        EXPECT_EQ(mind.actionMode, c.entered);
        // Only the difference is added, as the clock already stands at the first time: 0.19 + 0.22
        // gives 0.41 s.
        Wait(mind, c.after - c.before);
        EXPECT_EQ(mind.actionMode, c.next);
    }
    // A non-scientist walks for 200 s.
    mind.ActionTimeout().Unschedule();
    mind.actionMode = Action::THINKING;
    mind.SetActionMode(Action::WALKING);
    Wait(mind, 199.0);
    EXPECT_EQ(mind.actionMode, Action::WALKING);
    // Brings the total to 200.01 s, just past the limit.
    Wait(mind, 1.01);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
}

TEST_F(Behaviours, AScientistThatHasJustWalkedWorksSevenTimesInTenForHalfASecond)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    mind.isScientist = true;
    int works = 0;
    const int tries = 2000;
    for (int i = 0; i < tries; ++i) {
        mind.ActionTimeout().Unschedule();
        mind.actionMode = Action::WALKING;
        mind.SetActionMode(Action::THINKING);
        // One millisecond is enough for a scientist coming from a walk, whereas the other humans
        // are still thinking after 0.19 s.
        Wait(mind, 0.001);
        if (mind.actionMode == Action::UTILITY)
            ++works;
    }
    // With 2000 tries at 0.7 the standard deviation is about 0.01, so a margin of 0.04 is nearly
    // four of them.
    EXPECT_NEAR(works / static_cast<double>(tries), 0.7, 0.04);

    mind.ActionTimeout().Unschedule();
    mind.actionMode = Action::WALKING;
    mind.SetActionMode(Action::UTILITY);
    for (const auto& [t, pressed] : {std::pair{0.05, false}, {0.15, true}, {0.55, true}, {0.65, false}}) {
        // Moves the clock by what is missing to reach t on the mode's own timer, so the samples
        // fall at 0.05, 0.15, 0.55 and 0.65 s. The button is down at the middle two only, which
        // fits a press of about half a second.
        world.clock.time += t - mind.ActionTimeout().Seconds();
        mind.Behavior(Mode::NORMAL).PlayActionMode(Action::UTILITY);
        EXPECT_EQ(mind.utilityAction, pressed) << t;
        EXPECT_EQ(mind.x, 0.0f);
    }
    // A scientist re-thinks after 3 to 5 s of walking.
    mind.actionMode = Action::THINKING;
    mind.SetActionMode(Action::WALKING);
    Wait(mind, 2.99);
    EXPECT_EQ(mind.actionMode, Action::WALKING);
    // The total is now 5.01 s, beyond the longest walk a scientist may draw.
    Wait(mind, 2.02);
    EXPECT_NE(mind.actionMode, Action::WALKING);
}

TEST_F(Behaviours, PanicScreamsOnlyFromAnotherModeAndTakesTheWeapon)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    human.set_Weapon(std::make_unique<TestWeapon>(world));
    ASSERT_TRUE(human.get_IsUsingWeapon());
    // The first scream the personality allows, looked up in a copy of its stream.
    Zividuz::Gameplay::AI::HumanPersonality twin = mind.personality;
    // The twin draws first, and the real stream follows only after a refusal, so it stops one draw
    // short of the first yes. With answers no, no, yes the twin draws three times and the original
    // twice, leaving yes as its next answer.
    while (!twin.CanScream()) {
        mind.personality.CanScream();
    }
    // A draw changes the seed, so comparing seeds shows whether SetMode asked the personality at
    // all.
    const uint32_t seed = mind.personality.seed;
    mind.mode = Mode::NORMAL;
    mind.SetMode(Mode::PANIC, Action::THINKING, true, false);
    EXPECT_NE(mind.personality.seed, seed);
    EXPECT_FALSE(human.ScreamTimer().IsFinished()) << "screamed";
    EXPECT_TRUE(mind.isAlarmed);
    EXPECT_FALSE(mind.visionCone);
    EXPECT_EQ(human.get_Weapon(), nullptr);
    EXPECT_FALSE(human.get_IsUsingWeapon());
    const uint32_t after = mind.personality.seed;
    mind.SetMode(Mode::PANIC, Action::THINKING, true, false);
    EXPECT_EQ(mind.personality.seed, after) << "re-entering panic asks nothing";
}

TEST_F(Behaviours, PanicRunsAwayFromTheEnemyOrEitherWayWhenItIsBesideIt)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    mind.SetMode(Mode::PANIC, Action::THINKING, false, false);
    const Vector2 eyes = human.get_EyesPosition();
    struct Case {
        float dx;
        int expected; // 0: either
    };
    int lefts = 0, rights = 0;
    for (int i = 0; i < 40; ++i)
        for (const Case& c : {Case{50, -1}, Case{-50, 1}, Case{4, 0}, Case{-3, 0}}) {
            Unblock(human);
            // Plants an enemy position in the detector without any physical body. Offsets of 50 px
            // give a clear side to flee from, while 4 and -3 px count as beside the human and
            // leave the side to chance.
            mind.Detector().ImagineEnemy(eyes + Vector2(c.dx, 0));
            mind.actionMode = Action::THINKING;
            mind.SetActionMode(Action::WALKING);
            if (c.expected != 0) {
                EXPECT_EQ(mind.walkDirection, c.expected) << c.dx;
            } else {
                ASSERT_NE(mind.walkDirection, 0);
                (mind.walkDirection < 0 ? lefts : rights)++;
            }
        }
    // The two close cases give 80 draws, about 40 for each side if the choice is even, so more
    // than 10 leaves a wide margin.
    EXPECT_GT(lefts, 10);
    EXPECT_GT(rights, 10);
    // A ledge does not stop a panicking human; a wall does.
    mind.Detector().ImagineEnemy(eyes - Vector2(50, 0));
    mind.actionMode = Action::THINKING;
    mind.SetActionMode(Action::WALKING);
    // Set only after walking has begun, because the ledge should meet a run already under way to
    // the right, away from the enemy on the left.
    human.isOnRightEdge = true;
    mind.Behavior(Mode::PANIC).PlayActionMode(Action::WALKING);
    EXPECT_EQ(mind.walkDirection, 1);
    EXPECT_EQ(mind.x, 1.0f);
    EXPECT_TRUE(mind.isRunning);
    human.isNearWallOnRight = true;
    mind.Behavior(Mode::PANIC).PlayActionMode(Action::WALKING);
    EXPECT_EQ(mind.x, 0.0f);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
}

TEST_F(Behaviours, PanicInADeadEndCowersOneToTwoSecondsAndFleesWhenTheEnemyComesClose)
{
    Human& human = Make(Vector2(200, 240));
    Step(30);
    HumanController& mind = human.Controller();
    mind.SetMode(Mode::PANIC, Action::THINKING, false, false);
    const Vector2 eyes = human.get_EyesPosition();
    for (int i = 0; i < 20; ++i) {
        Unblock(human);
        human.isNearWallOnLeft = true;
        // The enemy on the right leaves only the left to flee to, and the wall closes it. At 300
        // px it is also outside the 160 px that would cut the cowering short.
        mind.Detector().ImagineEnemy(eyes + Vector2(300, 0));
        mind.ActionTimeout().Unschedule();
        mind.actionMode = Action::THINKING;
        mind.SetActionMode(Action::WALKING);
        // No time passes; this only fires a timeout that is already due, which turns the blocked
        // walk into TERRIFIED.
        Wait(mind, 0.0);
        ASSERT_EQ(mind.actionMode, Action::TERRIFIED);
        Wait(mind, 0.999);
        EXPECT_EQ(mind.actionMode, Action::TERRIFIED);
        // The total is 2.001 s, so any length drawn between 1 and 2 s has run out; twenty rounds
        // sample that range.
        Wait(mind, 1.002);
        EXPECT_EQ(mind.actionMode, Action::THINKING);
    }
    // The enemy within 160 px ends the cowering after its first 0.3 s.
    Unblock(human);
    human.isNearWallOnLeft = true;
    mind.Detector().ImagineEnemy(eyes + Vector2(100, 0));
    mind.actionMode = Action::THINKING;
    mind.SetActionMode(Action::WALKING);
    Wait(mind, 0.0);
    ASSERT_EQ(mind.actionMode, Action::TERRIFIED);
    mind.Behavior(Mode::PANIC).PlayActionMode(Action::TERRIFIED);
    EXPECT_EQ(mind.actionMode, Action::TERRIFIED) << "not in the first 0.3 s";
    world.clock.time += 0.31;
    // At 0.31 s the timeout of at least 1 s cannot be due, so it is the closeness check in
    // PlayActionMode that ends the cowering.
    mind.Behavior(Mode::PANIC).PlayActionMode(Action::TERRIFIED);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
}

// Prepares a guard already in ARMED mode, facing east in open space, with an enemy 140 px ahead
// and 10 px below its eyes. The enemy is added last, so the guard cannot notice it while still
// being armed, turned and moved.
struct Armed : Behaviours {
    Human* guard = nullptr;
    void SetUp() override
    {
        Behaviours::SetUp();
        guard = &Make(Vector2(200, 240));
        guard->set_Weapon(std::make_unique<TestWeapon>(world));
        Step(121);
        HumanController& mind = guard->Controller();
        ASSERT_EQ(mind.mode, Mode::ARMED);
        // Look east, where the enemy appears.
        mind.AimSweep().target = mind.AimSweep().current = Vector2(1, 0);
        mind.aimX = 1;
        guard->direction = 1;
        // West of the platform, so nothing hides an enemy above.
        guard->SetFeetPosition(Vector2(100, 240));
        Step(1);
        Enemy(guard->get_EyesPosition() + Vector2(140, 10));
    }
    HumanController& Mind() { return guard->Controller(); }
    // Starts a fresh walk from THINKING, with no timeout left over from the previous action.
    void Walk()
    {
        HumanController& mind = Mind();
        mind.ActionTimeout().Unschedule();
        mind.actionMode = Action::THINKING;
        mind.SetActionMode(Action::WALKING);
    }
};

TEST_F(Armed, TheGuardKeepsItsDistanceScaledByHeight)
{
    HumanController& mind = Mind();
    int steps = 0;
    // Sighting may take more than one step, so it gets up to ten before the test gives up.
    while (!mind.Detector().IsEnemyDetected() && steps++ < 10)
        Step(1);
    ASSERT_TRUE(mind.Detector().IsEnemyDetected());
    struct Case {
        float dx, dy;
        int expected;
        bool running;
    };
    // w = min(1, 48 / dy): 1 level with it, 0.5 at 96 px above (the floors of 20 and 40 stay).
    const Case cases[] = {
        {100, 10, -1, false}, {150, 10, 0, false}, {180, 10, 0, false}, {250, 10, 1, true},
        {50, -96, -1, false}, {80, -96, 0, false}, {110, -96, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        Walk();
        // Passes the first 0.2 s of the walking mode, so the decision is open in the single step
        // below.
        world.clock.time += 0.25;
        // Fixes the random factor of the distance, so the same table holds on every run.
        mind.distanceRandom = 1.0f;
        mind.WalkToTargetUpdate().Reset();
        mind.isRunning = false;
        Unblock(*guard);
        // Measured from the eyes as they are now, since the guard may have moved in an earlier
        // case.
        piece->MoveTo(guard->get_EyesPosition() + Vector2(c.dx, c.dy));
        Step(1);
        ASSERT_TRUE(mind.Detector().IsEnemyDetected());
        EXPECT_EQ(mind.walkDirection, c.expected);
        EXPECT_EQ(mind.isRunning, c.running);
        EXPECT_TRUE(mind.isAlarmed);
        EXPECT_TRUE(mind.defensiveAction);
    }
}

TEST_F(Armed, FiringStartsHalfASecondAfterSightingAndConfusionRestartsTheDelay)
{
    HumanController& mind = Mind();
    int steps = 0;
    while (!mind.Detector().IsEnemyDetected() && steps++ < 10)
        Step(1);
    ASSERT_TRUE(mind.Detector().IsEnemyDetected());
    Walk();
    const double seen = world.clock.time;
    while (!mind.offensiveAction && world.clock.time - seen < 2.0)
        Step(1);
    ASSERT_TRUE(mind.offensiveAction);
    // The mode's first 0.2 s count too when the mode just began.
    EXPECT_GE(world.clock.time - seen, 0.5 - 1e-9);
    // The 0.5 s delay plus the mode's first 0.2 s makes 0.7 s, which leaves 0.1 s, or six steps,
    // to spare.
    EXPECT_LE(world.clock.time - seen, 0.8);
    mind.Confuse();
    Step(1);
    EXPECT_FALSE(mind.offensiveAction);
    // With the step above this makes 59 steps, just under 1 s at 60 steps a second; the two that
    // follow pass the end of the confusion.
    Step(58);
    EXPECT_FALSE(mind.offensiveAction) << "confused for 1 s";
    Step(2);
    const double clear = world.clock.time;
    while (!mind.offensiveAction && world.clock.time - clear < 2.0)
        Step(1);
    // The clock was read up to two steps after the confusion ended, so the measured delay may look
    // shorter by that much.
    EXPECT_GE(world.clock.time - clear, 0.5 - 2.0 / 60);
    EXPECT_LE(world.clock.time - clear, 0.6 + 2.0 / 60);
}

TEST_F(Armed, AGuardThatMayDropItsWeaponThrowsItAwayOnlyWhenTheEnemyChargesFast)
{
    HumanController& mind = Mind();
    mind.canDropWeapon = true;
    int steps = 0;
    while (!mind.Detector().IsEnemyDetected() && steps++ < 10)
        Step(1);
    Walk();
    for (int i = 0; i < 60 && !mind.offensiveAction; ++i)
        Step(1);
    ASSERT_TRUE(mind.offensiveAction);
    Step(20);
    // Coming at 8 px per step is not a charge.
    for (int i = 0; i < 5; ++i) {
        // Set again before each step to hold the approach at 8 px; negative x is towards the
        // guard, who stands to the west.
        piece->point.SetVelocity(Vector2(-8, 0));
        Step(1);
    }
    EXPECT_EQ(mind.mode, Mode::ARMED);
    ASSERT_NE(guard->get_Weapon(), nullptr);
    // A single step at 12 px is enough, so the limit lies between 8 and 12; the guard then panics
    // and loses its weapon.
    piece->point.SetVelocity(Vector2(-12, 0));
    Step(1);
    EXPECT_EQ(mind.mode, Mode::PANIC);
    EXPECT_EQ(guard->get_Weapon(), nullptr);
}
