/*
 * Checks how intentions become action: walking force, facing, shots, animation states and AI
 * sensors. Drive puts a behaviour into the controller's NORMAL slot whose function writes
 * intentions such as x, isRunning or offensiveAction, and stepping the world lets the human carry
 * them out. Other cases skip the controller and call TurnTo, UpdateAISensors, PlayScream or the
 * hearing entry point themselves, often after setting oldDirection or sensor flags so that the
 * result can come from that call alone. TestWeapon stands at the far end and records what the
 * human asks of a weapon.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace HumanTesting;
using Zividuz::Gameplay::AI::HumanController;
using Zividuz::Gameplay::Objects::HumanAnimationFlags;
using Mode = HumanController::BehaviorMode;
using Action = HumanController::ActionMode;

namespace {

// A behaviour that writes the intentions a test gives it.
struct Driving : HumanController::BehaviorController {
    using BehaviorController::BehaviorController;
    // Entering a mode or changing the action writes nothing, so the intentions come from the drive
    // function alone.
    void Reset(Mode, Action, bool, bool) override {}
    void SetActionMode(Action) override {}
    void PlayActionMode(Action) override
    {
        // An empty std::function throws when called, so a behaviour without one simply does
        // nothing.
        if (drive)
            drive(*parent);
    }
    std::function<void(HumanController&)> drive;
};

// Records calls and does nothing else: each Shoot leaves its aim and whether a player fired, while
// Update and CleanUp are counted. It neither limits fire nor cocks itself, so shots and isCocked
// reflect what the human and the test did.
struct TestWeapon : Zividuz::Gameplay::Weapons::Weapon {
    explicit TestWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world) : Weapon(world, "test", 1) {}
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Engine::GameObject*, Vector2, Vector2 aim, bool player) override { shots.push_back({aim, player}); }
    void CleanUp() override { ++cleanUps; }
    void Update() override { ++updates; }
    struct Shot {
        Vector2 aim;
        bool player;
    };
    std::vector<Shot> shots;
    int updates = 0, cleanUps = 0;
};

// The fixture room: floor top at y 240, a platform at y 128 .. 144 from x 288 to 400.
struct Control : ::testing::Test {
    HumanWorld world;
    // Steps, then takes the collision pass back so bodies can be read.
    void Step(int n = 1)
    {
        world.Step(n);
        world.Settle();
    }
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.allDuties = true;
    }
    Human& Make(Vector2 feet = Vector2(200, 240), int facing = 1, PropActionType prop = PropActionType::NONE)
    {
        HumanConfig config;
        config.facingDirection = facing;
        config.propAction = prop;
        return world.Humans().NewHuman(feet, config);
    }
    // Replaces the NORMAL behaviour. The reference is taken before the unique_ptr is moved; the
    // move hands over the pointer and leaves the object in place, so it stays good for as long as
    // the controller keeps this behaviour.
    Driving& Drive(Human& human, std::function<void(HumanController&)> drive)
    {
        auto behavior = std::make_unique<Driving>(human.Controller());
        behavior->drive = std::move(drive);
        Driving& d = *behavior;
        human.Controller().SetBehavior(Mode::NORMAL, std::move(behavior));
        return d;
    }
    // The human takes over the weapon, so the returned reference lives no longer than the human's
    // hold on it.
    TestWeapon& Arm(Human& human)
    {
        auto weapon = std::make_unique<TestWeapon>(world);
        TestWeapon& w = *weapon;
        human.set_Weapon(std::move(weapon));
        return w;
    }
};

// The walk itself needs the body's sweeps stepped; here the targets and the facing they give.
TEST_F(Control, WalkingAndRunningTargetsAndTheFacingTheyGive)
{
    // The size of x does not scale the speed, its sign gives the direction: 0.3 and -1 both walk
    // at 3.6, and 1 and -0.2 both run at 14.4. With x at 0 the facing stays as it was.
    struct Case {
        const char* name;
        float x;
        bool run;
        float target;
        int facing;
    };
    float at = 60;
    for (const Case& c : {Case{"standing", 0, false, 0, 1}, Case{"walking right", 0.3f, false, 3.6f, 1},
                          Case{"walking left", -1, false, -3.6f, -1}, Case{"running right", 1, true, 14.4f, 1},
                          Case{"running left", -0.2f, true, -14.4f, -1}}) {
        SCOPED_TRACE(c.name);
        Human& human = Make(Vector2(at, 240), 1);
        // Humans stand 80 px apart, from 60 to 380, since all five stay in the room and a close
        // neighbour counts as a wall.
        at += 80;
        Drive(human, [c](HumanController& m) {
            m.x = c.x;
            m.isRunning = c.run;
            // The timer's period is 0.25 s, about 15 steps, so it is still running through the two
            // steps below.
            if (c.run)
                m.WalkToTargetUpdate().Set();
        });
        Step(2);
        EXPECT_FLOAT_EQ(human.WalkingForce().target, c.target);
        EXPECT_EQ(human.direction, c.facing);
        EXPECT_EQ(human.IsRunning(), c.run);
    }
}

TEST_F(Control, MovementLockedByTheAnimationKeepsTheFacing)
{
    Human& human = Make(Vector2(200, 240), 1);
    Drive(human, [](HumanController& m) { m.x = -1; });
    // The control reads the flags the last step left; each step the lock is put on them again.
    for (int i = 0; i < 3; ++i) {
        human.currentAnimationFlags |= HumanAnimationFlags::LOCK_MOVEMENT;
        Step(1);
    }
    EXPECT_EQ(human.direction, 1);
    // With the lock no longer renewed, the same intention, x at -1, now turns the human.
    Step(2);
    EXPECT_EQ(human.direction, -1);
}

TEST_F(Control, AnAlarmedHumanLeavesItsProp)
{
    Human& human = Make(Vector2(200, 240), 1, PropActionType::SITTING_AT_COMPUTER);
    ASSERT_TRUE(human.get_IsUsingProp());
    // Two calm steps first, so that leaving the prop in the step after can be put down to the
    // alarm.
    Step(2);
    EXPECT_TRUE(human.get_IsUsingProp()) << "calm, it keeps sitting";
    Drive(human, [](HumanController& m) { m.isAlarmed = true; });
    Step(1);
    EXPECT_FALSE(human.get_IsUsingProp());
}

TEST_F(Control, AnAIHumanFiresOnlyWhenChosenAndUncocksWhileCalmOtherwise)
{
    Human& human = Make(Vector2(200, 240), 1);
    TestWeapon& weapon = Arm(human);
    // The hook decides who may fire. Refused, the human still wants to shoot and its weapon is
    // still updated, but no shot is made.
    human.canShootHook = [](Human&) { return false; };
    Drive(human, [](HumanController& m) {
        m.offensiveAction = true;
        // Current is set along with the target, so the aim is already there and no sweep delays or
        // bends the shot.
        m.AimSweep().target = m.AimSweep().current = Vector2(1, 0);
    });
    Step(3);
    EXPECT_TRUE(human.aiWantsToShoot);
    EXPECT_TRUE(weapon.shots.empty()) << "nobody is chosen to shoot";
    EXPECT_GE(weapon.updates, 3);
    // Cocked by hand: one step of wanting to shoot without being chosen has to uncock it.
    weapon.isCocked = true;
    Step(1);
    EXPECT_FALSE(weapon.isCocked);
    human.canShootHook = [](Human&) { return true; };
    // The flag goes on the state node itself, so it is among the flags of the animation being
    // played when the permitted step runs.
    human.get_Animation()->CurrentState().flags |= HumanAnimationFlags::WEAPON_VISIBLE;
    Step(1);
    ASSERT_FALSE(weapon.shots.empty());
    EXPECT_FALSE(weapon.shots.back().player);
    EXPECT_EQ(weapon.shots.back().aim, Vector2(1, 0));
}

TEST_F(Control, DroppingTheWeaponHidesItAndLeavesTheArmedTree)
{
    Human& human = Make(Vector2(200, 240), 1);
    TestWeapon& weapon = Arm(human);
    ASSERT_EQ(&human.get_Animation()->CurrentState(), human.get_AnimationArmed());
    Drive(human, [](HumanController& m) { m.isDroppingWeapon = true; });
    Step(1);
    EXPECT_TRUE(human.isWeaponHidden);
    // Dropping hides the weapon and switches to the unarmed tree but gives up no ownership, so the
    // reference held here is still good.
    EXPECT_EQ(human.get_Weapon(), &weapon) << "the weapon stays with the human";
    EXPECT_GE(weapon.cleanUps, 1);
    EXPECT_EQ(&human.get_Animation()->CurrentState(), human.get_AnimationUnarmed());
}

TEST_F(Control, TurningPlaysTheWalkingTurnAndATurnThatInterruptsOneContinues)
{
    Human& human = Make(Vector2(200, 240), 1);
    Step(1);
    // TurnTo works against oldDirection; setting it to 1 makes the call a true turn from right to
    // left.
    human.oldDirection = 1;
    human.TurnTo(-1);
    auto& unarmed = *human.get_AnimationUnarmed();
    EXPECT_EQ(human.direction, -1);
    ASSERT_NE(human.turningBackAnimation, nullptr);
    EXPECT_EQ(&unarmed.CurrentState(), human.turningBackAnimation);
    // Halfway through, another turn starts at the same fraction.
    human.turningBackAnimation->frameBasedPeriodTime = 0.5;
    // The flag says that a turn is still playing, and oldDirection at -1 makes the second call a
    // turn again. Without the flag it would be an ordinary new turn and not a continued one.
    human.currentAnimationFlags |= HumanAnimationFlags::TURNING_BACK;
    human.oldDirection = -1;
    human.TurnTo(1);
    EXPECT_NEAR(human.turningBackAnimation->frameBasedPeriodTime, 0.5 * human.turningBackAnimation->Duration(), 1e-6);
}

TEST_F(Control, TurningWithTheShieldUpHoldsTheShieldAndTheFire)
{
    Human& human = Make(Vector2(200, 240), 1);
    Step(1);
    human.get_Shield().set_Active(true);
    human.oldDirection = 1;
    human.TurnTo(-1);
    EXPECT_FALSE(human.ShieldTurnCooldown().IsFinished());
    EXPECT_FALSE(human.WeaponTurnCooldown().IsFinished());
    // 16 steps are about 0.267 s, past the shield's 0.25 s and well before the weapon's 0.5 s, so
    // one reading tells the two cooldowns apart.
    Step(16);
    EXPECT_TRUE(human.ShieldTurnCooldown().IsFinished()) << "0.25 s";
    EXPECT_FALSE(human.WeaponTurnCooldown().IsFinished()) << "0.5 s";
}

TEST_F(Control, NoTurningAnimationWhereThereIsNoSubTreeOrTheAimIsNearlyVertical)
{
    // A seated human's root is its prop node: the facing changes, nothing else.
    Human& seated = Make(Vector2(200, 240), 1, PropActionType::SITTING_AT_COMPUTER);
    Step(1);
    auto* props = seated.get_PropAnimations();
    ASSERT_NE(props, nullptr);
    // Makes the prop node the root by hand. The node is found by using the prop's enum value as an
    // index.
    seated.SwitchRootTo(*props->propUsageAnimations[static_cast<size_t>(PropActionType::SITTING_AT_COMPUTER)]);
    auto* before = &seated.get_Animation()->CurrentState();
    seated.oldDirection = 1;
    seated.TurnTo(-1);
    EXPECT_EQ(seated.direction, -1);
    EXPECT_EQ(&seated.get_Animation()->CurrentState(), before);
    // A scare must not tear the human out of the prop node either.
    seated.BeScared();
    EXPECT_EQ(&seated.get_Animation()->CurrentState(), before);

    Human& guard = Make(Vector2(100, 240), 1);
    Arm(guard);
    Step(1);
    // Almost straight up: 0.3 sideways against 0.95 upwards. The armed tree must then not enter
    // its turning state.
    guard.weaponAim = Vector2(0.3f, -0.95f);
    guard.oldDirection = 1;
    guard.TurnTo(-1);
    EXPECT_EQ(&guard.get_AnimationArmed()->CurrentState() == guard.turningBackAnimationArmed, false);
}

TEST_F(Control, APlacedSeatedHumansFirstStepsStartNoTurn)
{
    Human& seated = Make(Vector2(200, 240), -1, PropActionType::SITTING_AT_COMPUTER);
    // A placed human starts with oldDirection unlike its direction, a difference that the first
    // steps must not take as a reason to turn it away from -1.
    EXPECT_NE(seated.oldDirection, seated.direction);
    Step(3);
    EXPECT_EQ(seated.direction, -1);
}

TEST_F(Control, TwoHumansOnOneLadderAtTheSameHeightTheLowerPoolIndexIsBelow)
{
    Human& a = Make(Vector2(200, 240), 1);
    Human& b = Make(Vector2(200, 240), 1);
    Step(1);
    // Both stand at the same height, so height cannot say who is below; the pool index breaks the
    // tie and gives the two opposite answers.
    ASSERT_LT(a.poolIndex, b.poolIndex);
    a.IsClimbing(true);
    b.IsClimbing(true);
    a.UpdateAISensors();
    b.UpdateAISensors();
    EXPECT_TRUE(a.isBelowHuman());
    EXPECT_FALSE(a.isAboveHuman());
    EXPECT_TRUE(b.isAboveHuman());
    EXPECT_FALSE(b.isBelowHuman());
}

TEST_F(Control, WallsEdgesAndTheFaceToFaceRule)
{
    // Side by side, standing still: each is a wall to the other.
    Human& left = Make(Vector2(100, 240), 1);
    Human& right = Make(Vector2(120, 240), -1);
    Step(1);
    for (Human* h : {&left, &right}) {
        // Clears what the step before left behind, so that the flags read below were set by this
        // one call.
        h->isNearWallOnLeft = h->isNearWallOnRight = h->isOnLeftEdge = h->isOnRightEdge = false;
        h->UpdateAISensors();
    }
    EXPECT_TRUE(left.isNearWallOnRight);
    EXPECT_FALSE(left.isNearWallOnLeft);
    EXPECT_TRUE(right.isNearWallOnLeft);
    EXPECT_FALSE(left.isOnLeftEdge);
    EXPECT_FALSE(left.isOnRightEdge) << "floor on both sides";

    // On the platform's west end the floor ends 16 px to the left.
    Human& ledge = Make(Vector2(296, 128), 1);
    Step(1);
    ledge.isNearWallOnLeft = ledge.isNearWallOnRight = ledge.isOnLeftEdge = ledge.isOnRightEdge = false;
    ledge.UpdateAISensors();
    EXPECT_TRUE(ledge.isOnLeftEdge);
    EXPECT_FALSE(ledge.isOnRightEdge);
    // A blocked side casts no ray.
    ledge.isOnLeftEdge = false;
    ledge.isNearWallOnLeft = true;
    ledge.UpdateAISensors();
    EXPECT_FALSE(ledge.isOnLeftEdge);
}

TEST_F(Control, TheScreamWaitsFourSecondsAndAPossessedHumanIsSilent)
{
    Human& human = Make(Vector2(200, 240), 1);
    human.PlayScream(nullptr);
    EXPECT_FALSE(human.ScreamTimer().IsFinished()) << "a missing sound restarts the timer too";
    // The timer lasts 4 s, or 240 steps: after 238 it still runs, after 241 it is over.
    Step(238);
    EXPECT_FALSE(human.ScreamTimer().IsFinished());
    Step(3);
    EXPECT_TRUE(human.ScreamTimer().IsFinished());
    Zividuz::Engine::Controller* player = world.PlayerControls();
    ASSERT_NE(player, nullptr);
    human.Brain().SetController(player);
    // The timer was finished before this call and is finished after it, which shows that a
    // possessed human's scream does not even restart it.
    human.PlayScream(nullptr);
    EXPECT_TRUE(human.ScreamTimer().IsFinished());
    human.Brain().SetAI();
}

TEST_F(Control, APossessedHumanHearsNothing)
{
    Human& human = Make(Vector2(200, 240), 1);
    human.Brain().SetController(world.PlayerControls());
    human._Hearing_HearSound(Vector2(300, 200), 1, Zividuz::Sounds::AISoundType::TERRIFYING);
    EXPECT_FALSE(human.Controller().delayedFearPosition);
    human.Brain().SetAI();
    // The same sound as above, now heard by the AI, so the player's control is what made the
    // difference.
    human._Hearing_HearSound(Vector2(300, 200), 1, Zividuz::Sounds::AISoundType::TERRIFYING);
    EXPECT_TRUE(human.Controller().delayedFearPosition);
}

} // namespace
