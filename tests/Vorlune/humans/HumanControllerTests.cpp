/*
 * Checks a human's controller: what it sees and hears, how alarm and fear move it between the
 * normal, panic and armed modes, and what survives a reset, a new life or a save. Recording
 * behaviours sit in the mode slots and log each Reset and action change, so a mode switch shows up
 * as an exact line of text. An enemy is a Target seen through the physics body of a Piece. Sight
 * starts after the level's first 2 s, so cases about seeing first run PastTheStart. MindSaves adds
 * the save tables and reads whole managers back from binary and text.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/SavedTypes.h"
#include "sound/AISoundPropagation.h"

#include "JsonSerializer.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::AI::HumanController;
using Zividuz::Sounds::AISoundType;
using Mode = HumanController::BehaviorMode;
using Action = HumanController::ActionMode;
namespace Saves = Zividuz::Saves;

namespace {

// What the controller asks of a behaviour, in order; it writes the intentions it is given.
struct Recording : HumanController::BehaviorController {
    // The log is kept as a pointer and is shared between behaviours, so it must outlive each of
    // them while they can still be called.
    Recording(HumanController& parent, Mode own, std::vector<std::string>& log)
        : BehaviorController(parent), own(own), log(&log)
    {
    }
    void Reset(Mode previous, Action action, bool loud, bool taunted) override
    {
        // Tests compare these lines whole, so the wording is part of their expectations. The
        // earlier mode is a number: 0 for normal, 1 for panic, 2 for armed. The words loud and
        // taunted appear only when their flags are set.
        log->push_back(Name() + " reset from " + std::to_string(static_cast<int>(previous)) + " action " +
                       HumanController::ActionModeName(action) + (loud ? " loud" : "") + (taunted ? " taunted" : ""));
    }
    void SetActionMode(Action action) override { log->push_back(Name() + " set " + HumanController::ActionModeName(action)); }
    void PlayActionMode(Action) override
    {
        // Counted but not logged: a play comes with each active step and would bury the resets in
        // the log.
        ++plays;
        if (drive)
            drive(*parent);
    }
    std::string Name() const { return own == Mode::NORMAL ? "normal" : own == Mode::PANIC ? "panic" : "armed"; }
    Mode own;
    std::vector<std::string>* log;
    int plays = 0;
    std::function<void(HumanController&)> drive;
};

// An enemy that belongs to the monsters. Setting dead hides it from sight while its body stays in
// place, which lets a test switch a sighting on and off between steps.
struct Target : Engine::GameObject {
    Target() : GameObject(Interface::HURTABLE) {}
    uint32_t get_Affiliation() override { return static_cast<uint32_t>(AffiliationType::MONSTERS); }
    bool get__Hurtable_IsDead() override { return dead; }
    bool dead = false;
};

// Gives a Target a physical body at a fixed point. The body leads back to the object through
// userData, and the box is updated right after activation so that it matches the point before the
// first step.
struct Piece {
    Piece(HumanWorld& w, Engine::GameObject* owner, Vector2 at)
        : point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        body.userData = owner;
        body.collisionFlags = CollisionMask::LIGHT_BIOMASS;
        body.Activate();
        body.UpdateAABB();
    }
    // Members are built in the order they are declared, and the body takes the address of the
    // point, so the point has to come first.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

struct TestWeapon : Zividuz::Gameplay::Weapons::Weapon {
    explicit TestWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world) : Weapon(world, "test", 1) {}
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Engine::GameObject*, Vector2, Vector2 aim, bool player) override { shots.push_back({aim, player}); }
    void Update() override { ++updates; }
    struct Shot {
        Vector2 aim;
        bool player;
    };
    std::vector<Shot> shots;
    int updates = 0;
};

// The fixture room (512 × 256, floor top at y 240); the camera shows all of it.
struct Mind : ::testing::Test {
    HumanWorld world;
    // Steps, then takes the collision pass back so bodies can be read.
    void Step(int n = 1)
    {
        world.Step(n);
        world.Settle();
    }
    std::vector<std::string> log;
    // Declared after world, and target before piece: destruction runs the other way, so the body
    // goes before the object its userData names, and both go before the world whose physics they
    // use.
    std::unique_ptr<Target> target;
    std::unique_ptr<Piece> piece;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.allDuties = true;
    }
    Human& Make(Vector2 feet = Vector2(200, 240), int facing = 1, std::string weapon = {})
    {
        HumanConfig config;
        config.facingDirection = facing;
        config.weaponType = std::move(weapon);
        Human& human = world.Humans().NewHuman(feet, config);
        return human;
    }
    // Puts a recording behaviour into one slot. The returned reference stays valid until that slot
    // is given another behaviour.
    Recording& Record(Human& human, Mode mode)
    {
        auto behavior = std::make_unique<Recording>(human.Controller(), mode, log);
        Recording& r = *behavior;
        human.Controller().SetBehavior(mode, std::move(behavior));
        return r;
    }
    // Fills all three slots with behaviours writing to the same log, so the order of events across
    // modes is kept and no real behaviour moves the human.
    void RecordAll(Human& human)
    {
        for (Mode m : {Mode::NORMAL, Mode::PANIC, Mode::ARMED})
            Record(human, m);
    }
    // Replaces any earlier enemy, so a reference from a previous call is no longer valid.
    Target& Enemy(Vector2 at)
    {
        target = std::make_unique<Target>();
        piece = std::make_unique<Piece>(world, target.get(), at);
        return *target;
    }
    // Steps until the level has run 2 s, when sight starts.
    void PastTheStart() { Step(121); }
};

TEST_F(Mind, ANewMindSeesAheadWithItsTimersFinished)
{
    Human& human = Make();
    HumanController& mind = human.Controller();
    EXPECT_TRUE(mind.visionCone);
    EXPECT_EQ(mind.distanceRandom, 1.0f);
    EXPECT_EQ(static_cast<int>(mind.aimMode), 3);
    struct Timer {
        const char* name;
        Engine::TimeTracker& timer;
        float period;
    };
    for (const Timer& t : {Timer{"fear propagation", mind.FearPropagationTimer(), 2.0f},
                           Timer{"defensive", mind.DefensiveTimeout(), 10.0f},
                           Timer{"walk to target", mind.WalkToTargetUpdate(), 0.25f},
                           Timer{"hear sound", mind.HearSoundCooldown(), 2.0f}}) {
        EXPECT_EQ(t.timer.Period(), t.period) << t.name;
        EXPECT_TRUE(t.timer.IsFinished()) << t.name;
    }
    EXPECT_EQ(mind.AimSweep().current, Vector2(1, 0));
    EXPECT_EQ(mind.AimSweep().target, Vector2(1, 0));
    EXPECT_EQ(mind.AimSweep().sweepSpeed, 6.0f);
    const auto& d = mind.Detector();
    EXPECT_EQ(d.sightDimensions, Vector2(320, 320));
    EXPECT_EQ(d.detectionLag, 0.0f);
    EXPECT_EQ(d.minDetectionDuration, 2.0f);
    EXPECT_EQ(d.levelMask, static_cast<CollisionMask>(0x881001));
    EXPECT_EQ(d.enemyMask, static_cast<CollisionMask>(0x108002));
    // 0.6981317 is 40 degrees in radians; the X component holds its cosine.
    EXPECT_FLOAT_EQ(d.Fov().X, std::cos(0.6981317f));
    EXPECT_EQ(mind.doorInteraction.interactionTime, HumanController::DoorInteraction::never);
}

TEST_F(Mind, AnUnarmedHumanPanicsInTheStepItsAlarmReachesSixty)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    Target& enemy = Enemy(Vector2(280, 215));
    // Hidden until the start has passed, so the alarm counts from zero at a step the test chooses.
    enemy.dead = true;
    PastTheStart();
    HumanController& mind = human.Controller();
    // Seen only while actually in sight: no persistence.
    mind.Detector().minDetectionDuration = 0.0f;
    enemy.dead = false;
    // The alarm goes up by one for each step with the enemy in sight and down by one without: 59
    // seen gives 59, 10 hidden gives 49, 10 seen gives 59 again, and one more reaches 60 and sets
    // off the panic.
    Step(59);
    EXPECT_EQ(mind.alarm, 59);
    EXPECT_EQ(mind.mode, Mode::NORMAL);
    enemy.dead = true;
    Step(10);
    EXPECT_EQ(mind.alarm, 49);
    enemy.dead = false;
    // Cleared just before the last rise, so that the first line left must be the panic reset.
    log.clear();
    Step(10);
    EXPECT_EQ(mind.alarm, 59);
    EXPECT_EQ(mind.mode, Mode::NORMAL) << "ten steps of renewed sight are one short";
    Step(1);
    EXPECT_EQ(mind.alarm, 60);
    EXPECT_EQ(mind.mode, Mode::PANIC);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "panic reset from 0 action THINKING loud");
}

TEST_F(Mind, NothingIsSeenInTheFirstTwoSecondsAndASightingPersists)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    Target& enemy = Enemy(Vector2(280, 215));
    HumanController& mind = human.Controller();
    // One step short of 2 s at 60 steps a second; the two steps that follow take the level just
    // past it.
    Step(119);
    EXPECT_FALSE(mind.Detector().HasEnemyEverBeenSeen());
    EXPECT_EQ(mind.alarm, 0);
    Step(2);
    EXPECT_TRUE(mind.Detector().IsEnemyBeingDetected());
    enemy.dead = true;
    // The 2 s persistence keeps it "seen": the alarm keeps rising.
    Step(30);
    // The two questions differ: BeingDetected asks about sight right now, Detected also counts the
    // 2 s that a sighting lasts. The alarm follows the second, so it keeps rising with the enemy
    // already hidden.
    EXPECT_FALSE(mind.Detector().IsEnemyBeingDetected());
    EXPECT_TRUE(mind.Detector().IsEnemyDetected());
    EXPECT_GT(mind.alarm, 30);
}

TEST_F(Mind, AVisibleWeaponArmsTheMindLoudly)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    human.set_Weapon(std::make_unique<TestWeapon>(world));
    Step(1);
    EXPECT_EQ(human.Controller().mode, Mode::ARMED);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "armed reset from 0 action THINKING loud");
    log.clear();
    // The weapon is still there in these steps, yet being armed already must not reset the
    // behaviour again.
    Step(3);
    for (const std::string& line : log)
        EXPECT_EQ(line.find("reset"), std::string::npos) << "armed once: " << line;
}

TEST_F(Mind, TheConeLooksAlongTheAimTurnedTowardTheFloor)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    HumanController& mind = human.Controller();
    mind.aimX = 1;
    mind.aimY = 0;
    PastTheStart();
    const auto& d = mind.Detector();
    ASSERT_TRUE(d.UsesFOV());
    // The cone's axis is halfway between its edges: (5, 1) normalised, about 11.3 degrees down.
    const Vector2 axis = d.LiveFovA() + d.LiveFovB();
    EXPECT_NEAR(std::atan2(axis.Y, axis.X), std::atan2(1.0f, 5.0f), 1e-5f);
    EXPECT_EQ(d.EyesPosition(), human.get_PlatformerPosition() + Human::eyesOffset);
    // Without the cone the box sits ahead by 0.45 of its width.
    mind.visionCone = false;
    Step(1);
    EXPECT_FALSE(d.UsesFOV());
    // 0.45 of the 320-px width puts the centre of the box 144 px ahead of the eyes.
    EXPECT_NEAR(d.CenterPosition().X, d.EyesPosition().X + 320 * 0.45f, 1e-3f);
}

TEST_F(Mind, AnUnarmedHumanWithNoAimStillSeesAhead)
{
    Human& human = Make(Vector2(200, 240), -1);
    RecordAll(human);
    HumanController& mind = human.Controller();
    PastTheStart();
    ASSERT_EQ(mind.aimX, 0.0f);
    ASSERT_EQ(mind.aimY, 0.0f);
    const auto& d = mind.Detector();
    // With no aim the direction is a zero vector. Normalising that would divide by zero and spread
    // NaN into the cone and the box, where comparisons would then fail silently; hence each value
    // is checked.
    for (float v : {d.LiveFovA().X, d.LiveFovA().Y, d.LiveFovB().X, d.LiveFovB().Y, d.Sight().minX, d.Sight().maxX,
                    d.Sight().minY, d.Sight().maxY})
        EXPECT_TRUE(std::isfinite(v));
    const Vector2 axis = d.LiveFovA() + d.LiveFovB();
    EXPECT_LT(axis.X, 0.0f) << "it faces west";
    // And it sees what stands there.
    Enemy(Vector2(120, 215));
    Step(2);
    EXPECT_TRUE(d.IsEnemyDetected());
}

TEST_F(Mind, AScreamPanicsAnUnarmedHumanAfterItsRandomDelayUnlessItSeesTheEnemyFirst)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    HumanController& mind = human.Controller();
    PastTheStart();
    const double heard = world.clock.time;
    human._Hearing_HearSound(Vector2(450, 215), 1.0f, AISoundType::HUMAN_SCREAM);
    EXPECT_TRUE(mind.FearTimeout().IsActive());
    int steps = 0;
    // The limit of 200 steps is about 3.3 s, well past the longest delay of 2.2 s, so a panic that
    // does not come fails the checks below and does not hang the test.
    while (mind.mode != Mode::PANIC && steps < 200) {
        Step(1);
        ++steps;
    }
    const double delay = world.clock.time - heard;
    EXPECT_EQ(mind.mode, Mode::PANIC);
    // The delay is random between 0.7 and 2.2 s. Mode changes happen on whole steps, so the upper
    // limit allows one step more; the lower one allows just for rounding.
    EXPECT_GE(delay, 0.7 - 1e-9);
    EXPECT_LE(delay, 2.2 + 1.0 / 60);
    // The place of the sound becomes the last known enemy position, although no enemy was seen.
    EXPECT_EQ(mind.Detector().LastEnemyPosition(), Vector2(450, 215));
    EXPECT_EQ(log.back(), "panic reset from 0 action THINKING") << "not loud";

    // Seeing the enemy before the delay ends clears the fear.
    Human& other = Make(Vector2(100, 240), 1);
    other._Hearing_HearSound(Vector2(450, 215), 1.0f, AISoundType::TERRIFYING);
    ASSERT_TRUE(other.Controller().delayedFearPosition);
    // 60 px in front of the second human, so the next step sees it. From then on sight takes over,
    // and the remembered place of the sound must be gone.
    Enemy(Vector2(160, 215));
    Step(1);
    EXPECT_FALSE(other.Controller().delayedFearPosition);
}

TEST_F(Mind, ATerrifyingSoundPanicsWithinATenthToAFifthOfASecond)
{
    Human& human = Make(Vector2(200, 240), -1);
    HumanController& mind = human.Controller();
    PastTheStart();
    human._Hearing_HearSound(Vector2(450, 215), 1.0f, AISoundType::TERRIFYING);
    ASSERT_TRUE(mind.delayedFearPosition);
    // The period is drawn when the sound is heard, so the test can check just its range. 13 steps
    // are about 0.217 s, past the longest draw of 0.2 s.
    const float period = mind.FearPropagationTimer().Period();
    EXPECT_GE(period, 0.1f);
    EXPECT_LT(period, 0.2f);
    Step(13);
    EXPECT_EQ(mind.mode, Mode::PANIC);
    EXPECT_FALSE(mind.delayedFearPosition);
}

TEST_F(Mind, AnArmedHumanTurnsToAScreamAndSearchesOtherSoundsOncePerCooldown)
{
    Human& guard = Make(Vector2(200, 240), 1, {});
    // The weapon is what makes this human armed; its type is left empty, and PastTheStart gives
    // the mind the steps to notice it.
    guard.set_Weapon(std::make_unique<TestWeapon>(world));
    RecordAll(guard);
    HumanController& mind = guard.Controller();
    PastTheStart();
    log.clear();
    const Vector2 eyes = guard.get_PlatformerPosition() + Human::eyesOffset;
    // The offset (-30, -40) is 50 long, so its direction is (-0.6, -0.8). The aim keeps X at -0.6
    // but takes a tenth of the height, -0.08, so the guard turns towards the scream and still
    // looks nearly level.
    guard._Hearing_HearSound(eyes + Vector2(-30, -40), 1.0f, AISoundType::HUMAN_SCREAM);
    EXPECT_NEAR(mind.AimSweep().target.X, -0.6f, 1e-5f);
    EXPECT_NEAR(mind.AimSweep().target.Y, -0.08f, 1e-5f);
    EXPECT_EQ(mind.walkDirection, 0);
    // Within the cooldown another sound is ignored, the creature's taunt is not.
    guard._Hearing_HearSound(Vector2(400, 215), 1.0f, AISoundType::ENVIRONMENT);
    EXPECT_TRUE(log.empty());
    // A taunt gets through the cooldown that has just swallowed the ordinary sound. The armed
    // behaviour is reset although the mode is armed already, hence the line says from 2.
    guard._Hearing_HearSound(Vector2(400, 215), 1.0f, AISoundType::SCARING_TAUNT);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "armed reset from 2 action CAUTIOUS taunted");
    EXPECT_TRUE(mind.isTaunted);
    const Vector2 d = mind.Detector().LastEnemyPosition() - Vector2(400, 215);
    // The guard searches near the sound and not exactly at it: the position is scattered by up to
    // 25 px.
    EXPECT_LE(d.Length(), 25.0f);
    // After the cooldown, an ordinary sound is searched untaunted.
    Step(121);
    log.clear();
    guard._Hearing_HearSound(Vector2(400, 215), 1.0f, AISoundType::ENVIRONMENT);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "armed reset from 2 action CAUTIOUS");
    EXPECT_FALSE(mind.isTaunted);
}

TEST_F(Mind, AnArmedHumanTurnsToATentacleOnlyWhenItIsNotSteeplyBelow)
{
    Human& guard = Make(Vector2(200, 240), 1);
    guard.set_Weapon(std::make_unique<TestWeapon>(world));
    HumanController& mind = guard.Controller();
    PastTheStart();
    const Vector2 eyes = guard.get_PlatformerPosition() + Human::eyesOffset;
    // No unit vector has this value, so it shows whether the call wrote a new aim at all.
    mind.AimSweep().target = Vector2(7, 7);
    guard._Hearing_HearSound(eyes + Vector2(300, 0), 1.0f, AISoundType::TERRIFYING_TENTACLE);
    EXPECT_TRUE(mind.isAlarmed);
    EXPECT_GT(mind.AimSweep().target.X, 0.9f);
    // The height of the aim is a fixed 0.1 here, slightly downwards, whatever the scatter did to
    // the position.
    EXPECT_EQ(mind.AimSweep().target.Y, 0.1f);
    // Steeply below on the right: d.y / d.x well above 0.5 whatever the 40 px scatter.
    mind.AimSweep().target = Vector2(7, 7);
    // Even with 40 px of scatter against it on both axes, the slope is 360 / 140, about 2.6. The
    // aim stays as it was.
    guard._Hearing_HearSound(eyes + Vector2(100, 400), 1.0f, AISoundType::TERRIFYING_TENTACLE);
    EXPECT_EQ(mind.AimSweep().target, Vector2(7, 7));
}

TEST_F(Mind, AnAggressorJoinsTheCandidatesSoAGuardSeesTheHumanThatHitIt)
{
    Human& guard = Make(Vector2(200, 240), 1);
    Human& criminal = Make(Vector2(300, 240), -1);
    criminal.defaultAffiliation = AffiliationType::CRIMINALS;
    PastTheStart();
    EXPECT_FALSE(guard.Controller().Detector().IsEnemyBeingDetected()) << "a human body is no enemy body";
    // Human bodies are not searched for enemies, so the criminal straight ahead goes unnoticed.
    // Being named as the last aggressor adds it to the candidates, and the next step detects it.
    guard.lastAggressor = &criminal;
    Step(1);
    EXPECT_TRUE(guard.Controller().Detector().IsEnemyBeingDetected());
    EXPECT_EQ(guard.Controller().Detector().DetectedEnemyPart(), &criminal);
}

TEST_F(Mind, AnAlarmedHumanInViewPanicsACalmOne)
{
    Human& calm = Make(Vector2(200, 240), 1);
    Human& scared = Make(Vector2(260, 240), -1);
    RecordAll(calm);
    // The alarm is written by the panic behaviour, so it holds for as long as that mode plays. The
    // calm human's own slots are recorders, so its panic can come just from what it perceives.
    Record(scared, Mode::PANIC).drive = [](HumanController& c) { c.isAlarmed = true; };
    PastTheStart();
    scared.Controller().Panic(Vector2(400, 215));
    Step(2);
    EXPECT_EQ(calm.Controller().mode, Mode::PANIC);
}

TEST_F(Mind, OutsideTheChamberAMindOnlySensesAndNeverAttacks)
{
    Human& human = Make(Vector2(60, 240), 1);
    Recording& normal = Record(human, Mode::NORMAL);
    // Asks for an attack and for walking on each play, which makes visible what the controller
    // strips away afterwards.
    normal.drive = [](HumanController& c) {
        c.offensiveAction = true;
        c.x = -1;
    };
    HumanController& mind = human.Controller();
    Step(1);
    EXPECT_TRUE(mind.offensiveAction) << "in the chamber";
    // The new bounds begin at x 300, which puts the human at 60 outside without moving it.
    world.chamberBounds = Engine::AABB(300, 0, 512, 256);
    Step(1);
    EXPECT_TRUE(mind.isActive);
    EXPECT_FALSE(mind.offensiveAction);
    EXPECT_TRUE(mind.isMoving);
    // With the step above this makes 240 outside. Up to then the behaviour plays and the human may
    // move, but the attack is withdrawn; the next step puts the mind to sleep.
    Step(239);
    EXPECT_TRUE(mind.isActive) << "awake for 240 steps after leaving";
    const int plays = normal.plays;
    Step(1);
    EXPECT_FALSE(mind.isActive);
    EXPECT_EQ(normal.plays, plays) << "an inactive mind plays no behaviour";
    // The behaviour is no longer played, so the controller has to clear the old intentions itself;
    // otherwise the human would go on walking with the last x of -1.
    EXPECT_EQ(mind.x, 0.0f);
    EXPECT_FALSE(mind.isMoving);
    EXPECT_FALSE(mind.offensiveAction);
}

TEST_F(Mind, ResetReturnsToNormalButANewLifeForgetsEverything)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    HumanController& mind = human.Controller();
    PastTheStart();
    // Fills the mind with state of different kinds, so that the two ways of resetting can be told
    // apart: Reset returns mode and action to their start, OnRevive clears the senses, fears and
    // timers as well.
    mind.Panic(Vector2(10, 10));
    mind.visionCone = false;
    mind.alarm = 33;
    mind.delayedFearPosition = Vector2(5, 5);
    mind.FearTimeout().Schedule(1.0, Vector2(5, 5));
    EXPECT_TRUE(mind.vehiclesInitialized);
    log.clear();
    mind.Reset();
    EXPECT_EQ(mind.mode, Mode::NORMAL);
    EXPECT_EQ(mind.actionMode, Action::THINKING);
    EXPECT_EQ(log, (std::vector<std::string>{"normal reset from 1 action THINKING loud"}));
    EXPECT_FALSE(mind.visionCone) << "a reset alone keeps the rest, as leaving a vehicle needs";
    human.OnRevive();
    EXPECT_TRUE(mind.visionCone);
    EXPECT_EQ(mind.alarm, 0);
    EXPECT_FALSE(mind.delayedFearPosition);
    EXPECT_FALSE(mind.FearTimeout().IsActive());
    EXPECT_FALSE(mind.vehiclesInitialized);
    EXPECT_FALSE(mind.Detector().HasEnemyEverBeenSeen());
    EXPECT_FALSE(mind.Detector().IsEnemyDetected());

    // A controller without a human. Reset must then leave the mode alone, so ARMED is set as the
    // value to find again.
    HumanController orphan{Zividuz::Gameplay::AI::HumanPersonality(world.Random())};
    orphan.InitializeForLoad(world);
    orphan.mode = Mode::ARMED;
    orphan.Reset();
    EXPECT_EQ(orphan.mode, Mode::ARMED) << "without a controllee only the error line";
}

TEST_F(Mind, AnInteractionPressComesAtMostEveryTenSteps)
{
    Human& human = Make(Vector2(200, 240), 1);
    HumanController& mind = human.Controller();
    int presses = 0;
    for (int i = 0; i < 30; ++i) {
        // The request is renewed in each pass, as if the button were held; the counter alone
        // spaces the presses, three in thirty passes.
        human.Brain().RecognizeInteraction(Engine::LocToken());
        mind.InteractWithObjects();
        presses += mind.interaction ? 1 : 0;
        // No step runs in this loop, so the countdown is done here, one per pass.
        if (mind.interactionCounter > 0)
            --mind.interactionCounter;
    }
    EXPECT_EQ(presses, 3);
}

TEST_F(Mind, ConfusionLastsOneSecond)
{
    Human& human = Make(Vector2(200, 240), 1);
    PastTheStart();
    human.Confuse();
    Step(1);
    EXPECT_TRUE(human.Controller().isConfused);
    // One step and 60 more are 61, just past the second that confusion lasts.
    Step(60);
    EXPECT_FALSE(human.Controller().isConfused);
}

// Save records

struct MindSaves : Mind {
    Saves::DataModelCache cache;
    // The serializer keeps asking it while it reads.
    std::optional<Saves::SaveAllowList> allowed;
    void SetUp() override
    {
        Mind::SetUp();
        // Registration comes before the cache is set up, because the cache is built from the list
        // of types as it stands at that moment.
        Zividuz::Gameplay::Objects::RegisterSavedTypes();
        Zividuz::Gameplay::Objects::RegisterHumanSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Reads a manager back in the order the table needs: the world is provided first, since loaded
    // objects ask for it, then the read is initialised and the root loaded. Back then owns the
    // manager, so the table's own hold is taken and released; otherwise both would delete it.
    Engine::Owned<HumanManager> Restore(Saves::DataInstances& read, int32_t root)
    {
        read.Provide<IHumanWorld>(&world);
        read.InitializeRead(nullptr);
        Engine::Owned<HumanManager> back(read.Load<HumanManager>(root));
        read.TakeOwnership(root, "test").Release();
        return back;
    }
    // Formatters and the allow list have to be in place before anything is serialised. The list is
    // kept in the fixture so that it outlives this call together with the caller's serializer.
    std::string Text(Saves::DataInstances& table, VorluneJson::JsonSerializer& json)
    {
        Saves::CopiedData::AddSaveFormatters(json);
        allowed.emplace(cache);
        allowed->Install(json);
        return json.Serialize(table);
    }
};

TEST_F(MindSaves, ALevelSavedDuringAPanicComesBackPanickingInTheSameActionMode)
{
    Human& human = Make(Vector2(200, 240), 1);
    RecordAll(human);
    HumanController& mind = human.Controller();
    PastTheStart();
    mind.Panic(Vector2(300, 200));
    // Set after Panic, which enters the mode with THINKING; the other order would lose the
    // TERRIFIED that the test wants to find again.
    mind.actionMode = Action::TERRIFIED;
    mind.visionCone = false;
    mind.DefensiveTimeout().Set();
    // Half a second of the 10 s timer, so its progress is neither empty nor full when saved. The
    // seed is read after these steps, because it moves on as random numbers are drawn.
    Step(30);
    const uint32_t seed = mind.personality.seed;
    // No step of the saved world lies between the passes, so both formats are compared with the
    // same state of the mind.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Saves::DataInstances table(&cache);
        const int32_t root = table.Save(&world.Humans());
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        Engine::Owned<HumanManager> back = Restore(read, root);
        ASSERT_EQ(back->Count(), 1);
        Human& is = *(*back)[0];
        HumanController& loaded = is.Controller();
        EXPECT_NE(&loaded, &mind);
        EXPECT_EQ(loaded.controllee, &is);
        EXPECT_EQ(loaded.mode, Mode::PANIC);
        EXPECT_EQ(loaded.actionMode, Action::TERRIFIED);
        EXPECT_TRUE(loaded.initAfterLoad);
        EXPECT_FALSE(loaded.visionCone);
        EXPECT_TRUE(loaded.vehiclesInitialized);
        EXPECT_EQ(loaded.visibilityFrames, mind.visibilityFrames);
        EXPECT_EQ(loaded.personality.seed, seed) << "the stream continues";
        EXPECT_NEAR(loaded.DefensiveTimeout().Progress(), mind.DefensiveTimeout().Progress(), 1e-4f);
        // The next step re-enters the panic behaviour in the saved action mode.
        std::vector<std::string> entered;
        auto panic = std::make_unique<Recording>(loaded, Mode::PANIC, entered);
        loaded.SetBehavior(Mode::PANIC, std::move(panic));
        // The first update after a load enters the saved mode anew. The previous mode is then the
        // same one, so the line reads from 1 although nothing has changed mode, and the flag is
        // cleared so that it happens once.
        loaded.Update();
        EXPECT_FALSE(loaded.initAfterLoad);
        ASSERT_FALSE(entered.empty());
        EXPECT_EQ(entered.front(), "panic reset from 1 action TERRIFIED loud");
        back->Dispose();
    }
}

TEST_F(MindSaves, AModeOutOfRangeFailsTheLoadNamingTheRecordAndTheProperty)
{
    Make();
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    // Minified text has no space after a colon, which the search for a field name with its colon
    // below relies on.
    VorluneJson::JsonSerializer json(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS);
    const std::string text = Text(table, json);
    struct Case {
        const char* field;
        const char* bad;
    };
    // The modes run from 0 to 2, so 3 and -1 lie just outside on either side. The last value is
    // the smallest a 32-bit integer holds, which a check that negates or subtracts would get
    // wrong.
    for (const Case& c : {Case{"\"mode\":", "3"}, Case{"\"mode\":", "-1"}, Case{"\"actionMode\":", "9"},
                          Case{"\"actionMode\":", "-2147483648"}}) {
        SCOPED_TRACE(std::string(c.field) + c.bad);
        const std::string field = c.field;
        // The opening quote is part of the search text, so looking for mode does not stop inside
        // actionMode.
        const size_t at = text.find(field);
        ASSERT_NE(at, std::string::npos) << text;
        // A number ends at the next comma or closing brace. What lies between the colon and there
        // is replaced, which keeps the rest of the text as it was saved.
        const size_t end = text.find_first_of(",}", at);
        std::string edited = text;
        edited.replace(at + field.size(), end - at - field.size(), c.bad);
        Saves::DataInstances read = json.Deserialize<Saves::DataInstances>(edited);
        read.UseCache(cache);
        read.Provide<IHumanWorld>(&world);
        read.InitializeRead(nullptr);
        // Strips the opening quote and the closing quote with its colon: of the 7 characters
        // around mode, 4 are kept from position 1.
        const std::string property = field.substr(1, field.size() - 3);
        try {
            (void)read.Load<HumanManager>(root);
            // FAIL records the failure and returns without throwing, so the handler below does not
            // swallow it.
            FAIL() << "the load went through";
        } catch (const std::exception& e) {
            // The message has to name both the record and the property, so that a broken save can
            // be traced to its field.
            EXPECT_NE(std::string(e.what()).find("Zividuz.Gameplay.AI.HumanController+Data." + property),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace
