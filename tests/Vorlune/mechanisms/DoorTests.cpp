// The large door: its easing curves, both mountings' motions with their lock phases, falls
// and thuds, "operating" and the motor, changes of "state" during a motion, chambers, the
// knocks, drawing and the door's system.
#include "DoorWorld.h"

#include "../graphics/BatchTestDoubles.h"
#include "engine/objects/Interface.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/DoorFallSlerp.h"
#include "gameplay/objects/mechanisms/DoorSlerp.h"
#include "gameplay/objects/mechanisms/InvDoorSlerp.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "sound/SoundSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace MechanismTesting;
using Objects::DoorFallSlerp;
using Objects::DoorSlerp;
using Objects::InvDoorSlerp;
using Zividuz::Animation::AnimationState;
using Zividuz::Gameplay::Objects::IMechanismWorld;
namespace Graphics = Zividuz::Graphics;

namespace {

// Length of one simulation step in seconds; the tests multiply step counts by it, so 60 steps make
// 1 s.
constexpr float step = 1.0f / 60.0f;

// A curve needs no state: any node will do as its data.
struct CurveData {
    // The clock and the generator stand before the node because members are built in order of
    // declaration and the node is built from both.
    Zividuz::Engine::EngineRandom random{1};
    CreatureWorld::TestClock clock;
    Zividuz::Animation::AnimationNode node{Zividuz::Animation::AnimationGame(clock, random), Framework::Color::White(), 1};
};

} // namespace

TEST(DoorCurves, TheEasedCurveCoversNinetyPercentInItsFirstHalfAndEndsAtExactlyOne)
{
    // The first half is 0.9 times a smoothstep of 2x: at 0.25 that is 0.9 * 0.5 = 0.45. The second
    // half is a straight line over the last tenth, so 0.75 gives 0.95.
    const struct {
        float x, expected;
    } points[] = {{0.0f, 0.0f}, {0.25f, 0.45f}, {0.5f, 0.9f}, {0.75f, 0.95f}};
    for (const auto& p : points)
        EXPECT_NEAR(DoorSlerp::ComputeDoorSlerp(p.x), p.expected, 1e-6f) << p.x;
    EXPECT_EQ(DoorSlerp::ComputeDoorSlerp(1.0f), 1.0f) << "exactly, in single precision";
    // Slope of the straight second half: a tenth of the way in half the time. In single precision
    // 2 * (1 - 0.9f) lies slightly above 0.2, and this is what lets the curve end at exactly 1.
    EXPECT_EQ(DoorSlerp::invSlowClosingScale, 0.20000005f);
    CurveData d;
    const DoorSlerp up(Vector2(0, 0), Vector2(0, -64));
    EXPECT_EQ(up.GetValue(d.node, 0, 1.0f), Vector2(0, -64));
    EXPECT_EQ(up.GetValue(d.node, 0, 2.0f), Vector2(0, -64)) << "clamped past the end";
    // Nine tenths of 64 at half the time.
    EXPECT_NEAR(up.GetValue(d.node, 0, 0.5f).Y, -57.6f, 1e-4f);
}

TEST(DoorCurves, TheFallAndTheMirroredCurve)
{
    CurveData d;
    const DoorFallSlerp fall(Vector2(0, 0), Vector2(0, 64));
    // The fall grows with the square of the time: 0.5 * 0.5 * 64 = 16.
    EXPECT_EQ(fall.GetValue(d.node, 0, 0.5f), Vector2(0, 16)) << "a quarter of the way at half the time";
    EXPECT_EQ(fall.GetValue(d.node, 0, 1.0f), Vector2(0, 64));
    // The last argument is the share of the time spent waiting at the start value. The rest plays
    // the eased curve backwards, slow first and then quick.
    const InvDoorSlerp late(Vector2(0, 0), Vector2(100, 0), 0.5f);
    for (const float t : {0.0f, 0.25f, 0.5f})
        EXPECT_EQ(late.GetValue(d.node, 0, t), Vector2(0, 0)) << t;
    // 0.75 is half way through the remaining time, where the mirrored curve has covered 1 - 0.9 =
    // 0.1 of the 100.
    EXPECT_NEAR(late.GetValue(d.node, 0, 0.75f).X, 10.0f, 1e-4f);
    EXPECT_NEAR(late.GetValue(d.node, 0, 1.0f).X, 100.0f, 1e-4f);
}

TEST(DoorCurves, TheMotorRunsAtFullSpeedWhileEasedAndCreepsAfter)
{
    // Four times the slope: 0.9 x 6s(1 - s) x 2 at s = 2x = 0.5 is 2.7, then 0.2.
    EXPECT_NEAR(Door::ComputeDoorSlerpDT(0.25f), 4 * 2.7f, 1e-2f);
    EXPECT_NEAR(Door::ComputeDoorSlerpDT(0.75f), 4 * 0.2f, 1e-3f);
    // Repeats the scaling of the motor's speed: half the slope, held between 0 and 1. At 0.25 it
    // is 0.5 * 10.8 = 5.4, cut to 1; at 0.75 it is 0.5 * 0.8 = 0.4.
    const auto motor = [](float p) { return std::clamp(0.5f * Door::ComputeDoorSlerpDT(p), 0.0f, 1.0f); };
    EXPECT_EQ(motor(0.25f), 1.0f);
    EXPECT_NEAR(motor(0.75f), 0.4f, 1e-3f);
    // The smoothstep starts with slope zero: at 0.001 the scaled value is about 0.04.
    EXPECT_LT(motor(0.001f), 0.1f) << "it slows at the start too";
}

namespace {

// What one motion did, step by step from the change of "state".
struct Motion {
    // Step numbers counted from 1; -1 means that the moment was not seen.
    int firstOperating = -1, panelStart = -1, panelEnd = -1, still = -1;
    // Values of a node linked to "operating", with repeats in a row left out, so a clean motion
    // reads 0, 1, 0.
    std::vector<float> probe;
    // The steps at which the motion passed to its next phase.
    std::vector<int> phases;
    // The bodies' offset at each step of the panel phase.
    std::vector<Vector2> panel;
    Vector2 end;
};

struct DoorMotions : DoorRoom {
    // Plays one motion from a door at rest in the opposite state and notes when things happen. It
    // returns at the first step in the still state; if the limit of 600 steps (10 s) runs out
    // first, "still" stays at -1 and the timing checks fail.
    Motion Run(Door& door, bool open, int limit = 600)
    {
        // The probe starts at the present value of "operating", so the first entry in the list is
        // the value before the motion.
        Logic::Nodes::State& probe = *mech.circuit.State(door.get_OperatingState()->Value());
        door.get_OperatingState()->ConnectTo(&probe);
        door.StateNode()->SetState(open ? 1.0f : 0.0f);
        const AnimationState& still = open ? door.Opened() : door.Closed();
        const Zividuz::Animation::AnimationSystem& motion = open ? door.Opening() : door.Closing();
        const AnimationState* phase = nullptr;
        Motion m;
        m.probe.push_back(probe.Value());
        for (int s = 1; s <= limit && m.still < 0; ++s) {
            Step();
            const float operating = door.get_OperatingState()->Value();
            if (operating == 1.0f && m.firstOperating < 0)
                m.firstOperating = s;
            // True while the panel itself moves; the lock frames and the slide do not count.
            if (door.IsAnimating()) {
                if (m.panelStart < 0)
                    m.panelStart = s;
                m.panel.push_back(BodiesOffset(door));
            }
            // "operating" is also 0 before the motion starts, so a drop counts only after it has
            // been seen at 1.
            if (m.firstOperating > 0 && operating == 0.0f && m.panelEnd < 0)
                m.panelEnd = s;
            if (m.probe.empty() || m.probe.back() != probe.Value())
                m.probe.push_back(probe.Value());
            if (IsIn(door, motion)) {
                // The first phase seen merely sets the pointer. The list therefore holds the
                // starts of the later phases: three phases give two entries.
                if (phase && phase != &motion.CurrentState())
                    m.phases.push_back(s);
                phase = &motion.CurrentState();
            }
            if (IsIn(door, still))
                m.still = s;
        }
        m.end = BodiesOffset(door);
        return m;
    }
};

} // namespace

TEST_F(DoorMotions, EachMountingOpensAndClosesWithItsLockPhasesFallsAndThuds)
{
    using M = DoorMode;
    // Where a falling panel lands and so where the effects appear; eased motions have NONE.
    enum class Thud { NONE, SHEATH, PLATE };
    const struct {
        const char* what;
        M mode;
        // For the ceiling door an opening scaler of 0.5 does more than halve the times. The eased
        // three-phase opening becomes a two-phase fall: 0.25 s of waiting and 2 s of panel motion.
        // The floor door opens the same way at 0.3 as at 1.
        float opening, closing;
        bool open;
        // Seconds from the change of "state"; phases: when each phase after the first begins.
        float panelStart, panelEnd, still;
        std::vector<float> phases;
        bool fall;
        Thud thud;
    } cases[] = {
        {"ceiling opens: lock frames, slide, eased rise", M::CLOSE_TO_CEILING, 1, 1, true, 1.0f, 5.0f, 5.0f,
         {0.5f, 1.0f}, false, Thud::NONE},
        {"ceiling falls shut, then slide and lock frames", M::CLOSE_TO_CEILING, 1, 1, false, 0.0f, 0.6f, 1.0f,
         {0.6f, 0.8f}, true, Thud::SHEATH},
        {"ceiling with a fast opening falls open", M::CLOSE_TO_CEILING, 0.5f, 1, true, 0.25f, 2.25f, 2.25f, {0.25f},
         true, Thud::PLATE},
        {"floor rises shut eased", M::CLOSE_TO_FLOOR, 1, 1, false, 0.0f, 4.0f, 5.0f, {4.0f, 4.5f}, false, Thud::NONE},
        {"floor falls open", M::CLOSE_TO_FLOOR, 1, 1, true, 0.2f, 0.8f, 0.8f, {0.2f}, true, Thud::PLATE},
        {"the floor's opening scaler changes nothing", M::CLOSE_TO_FLOOR, 0.3f, 1, true, 0.2f, 0.8f, 0.8f, {0.2f},
         true, Thud::PLATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The door is made in the state opposite to the wanted one, otherwise Run would set a
        // state it already has.
        Door& door = Make(c.mode, !c.open, c.opening, c.closing);
        // The rows share one room, so what earlier rows left behind is cleared before counting.
        mech.bursts.clear();
        mech.shakes.clear();
        const Vector2 openedAt = c.mode == M::CLOSE_TO_CEILING ? Vector2(0, -64) : Vector2(0, 64);
        // Offsets are measured from the shut place: an opening runs from zero to openedAt, a
        // closing back again.
        const Vector2 from = c.open ? Vector2() : openedAt, to = c.open ? openedAt : Vector2();
        EXPECT_EQ(BodiesOffset(door), from);
        const Motion m = Run(door, c.open);
        EXPECT_EQ(m.firstOperating, 1) << "operating goes up at the first step";
        // Step 1 already shows the motion's time 0, hence the minus one: a panel that starts after
        // 1.0 s is first seen at step 61, and 60 steps are 1.0 s. The tolerance is one and a half
        // steps.
        EXPECT_NEAR((m.panelStart - 1) * step, c.panelStart, 1.5f * step);
        EXPECT_NEAR(m.panelEnd * step, c.panelEnd, 1.5f * step);
        EXPECT_NEAR(m.still * step, c.still, 2.5f * step);
        // Stops here on a wrong count, since the loop below indexes both lists by the expected
        // one.
        ASSERT_EQ(m.phases.size(), c.phases.size());
        for (size_t i = 0; i < c.phases.size(); ++i)
            EXPECT_NEAR((m.phases[i] - 1) * step, c.phases[i], 1.5f * step) << "phase " << i + 1;
        EXPECT_THAT(m.probe, ::testing::ElementsAre(0.0f, 1.0f, 0.0f)) << "published both ways";
        EXPECT_EQ(m.end, to);
        ASSERT_FALSE(m.panel.empty());
        // Half way through the panel's time a fall has covered a quarter, an eased motion 90 %.
        const Vector2 half = m.panel[m.panel.size() / 2];
        // Distance from the starting end as a share of the 64 units, which makes openings and
        // closings of both mountings comparable.
        const float covered = (half - from).Length() / 64.0f;
        // The two shapes lie far apart at this point, 0.25 against 0.9, so a tolerance of 0.03
        // cannot mistake one for the other.
        EXPECT_NEAR(covered, c.fall ? 0.25f : 0.9f, 0.03f);
        const Vector2 sheath = door.sheathPosition;
        // The plate's effects come out at an offset from platePosition, while those of the sheath
        // sit at sheathPosition itself.
        const Vector2 plateCentre = door.platePosition + Vector2(20, 4);
        switch (c.thud) {
        case Thud::NONE:
            EXPECT_TRUE(mech.bursts.empty());
            EXPECT_TRUE(mech.shakes.empty());
            break;
        case Thud::SHEATH:
            // Landing on the sheath gives smoke first and then sparks. The count is asserted
            // because both entries are indexed below.
            ASSERT_EQ(mech.bursts.size(), 2u);
            EXPECT_EQ(mech.bursts[0].system, IMechanismWorld::Particles::SMOKE);
            EXPECT_EQ(mech.bursts[0].count, 5);
            EXPECT_EQ(mech.bursts[0].speed, 0.8f);
            EXPECT_EQ(mech.bursts[0].color, Framework::Color(51, 51, 51, 255));
            EXPECT_EQ(mech.bursts[0].position, sheath);
            EXPECT_EQ(mech.bursts[1].system, IMechanismWorld::Particles::SPARKS);
            EXPECT_EQ(mech.bursts[1].count, 15);
            EXPECT_EQ(mech.bursts[1].speed, 4.0f);
            EXPECT_EQ(mech.bursts[1].color, Framework::Color::White());
            EXPECT_EQ(mech.bursts[1].position, sheath);
            EXPECT_THAT(mech.shakes, ::testing::ElementsAre(std::make_pair(80.0f, 0.2f)));
            break;
        case Thud::PLATE:
            // Landing on the plate gives smoke without sparks, but the same shake as at the
            // sheath.
            ASSERT_EQ(mech.bursts.size(), 1u);
            EXPECT_EQ(mech.bursts[0].system, IMechanismWorld::Particles::SMOKE);
            EXPECT_EQ(mech.bursts[0].count, 5);
            EXPECT_EQ(mech.bursts[0].position, plateCentre);
            EXPECT_THAT(mech.shakes, ::testing::ElementsAre(std::make_pair(80.0f, 0.2f)));
            break;
        }
    }
}

// "operating" follows the panel and not the whole motion, so whatever is linked to it is released
// about a second before the door reaches its still state.
TEST_F(DoorMotions, OperatingDropsWhenThePanelArrivesBeforeTheClosingLocksAreDone)
{
    Door& door = Make(DoorMode::CLOSE_TO_FLOOR, true);
    const Motion m = Run(door, false);
    // 4 s of rising, then 0.5 s of slide and 0.5 s of lock frames.
    EXPECT_NEAR((m.still - m.panelEnd) * step, 1.0f, 2.5f * step);
}

TEST_F(DoorMotions, EverySwitchStartsTheMotorAndTellsTheAIAndThePanelsEndSilencesIt)
{
    Door& door = Make();
    door.StateNode()->SetState(1);
    Step();
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    // Refers into the list and must not be used after a later shot, since growth of the list may
    // move its entries.
    const AIShot& shot = mech.ai.shots[0];
    EXPECT_EQ(shot.position, door.doorPosition);
    EXPECT_EQ(shot.volume, 1.0f);
    EXPECT_EQ(shot.rangeScale, 1.0f);
    EXPECT_EQ(shot.type, Sounds::AISoundType::ENVIRONMENT);
    EXPECT_TRUE(shot.isSilent) << "the emitter plays it already";
    EXPECT_THAT(shot.path, ::testing::HasSubstr("sounds/doors/mech_door_both_sides_time"));
    Sounds::SoundSource* motor = door.MotorSource();
    ASSERT_NE(motor, nullptr);
    ASSERT_TRUE(motor->IsPlaying());
    EXPECT_EQ(motor->GetParameter(Door::actionParam), 1.0f);
    // Now 151 steps, about 2.5 s. The panel moves from 1 s to 5 s, so it is in the first half of
    // its time and the motor is held at full speed.
    Step(150);
    EXPECT_EQ(motor->GetParameter(Door::actionParam), 1.0f) << "while the panel moves";
    EXPECT_EQ(door.EngineAnimation().timeScale, 1.0) << "full speed in the eased half";
    // About 4.2 s, four fifths of the panel's time: the straight part of the curve, where the
    // speed is 0.4.
    Step(100);
    EXPECT_NEAR(door.EngineAnimation().timeScale, 0.4, 0.01) << "creeping";
    // About 5.2 s, just past the panel's arrival.
    Step(60);
    ASSERT_TRUE(IsIn(door, door.Opened()));
    EXPECT_EQ(motor->GetParameter(Door::actionParam), 0.0f);
    EXPECT_EQ(door.EngineAnimation().timeScale, 0.0);
    door.StateNode()->SetState(0);
    Step();
    // The closing sends a shot of its own, and the same source, silenced by its parameter, is set
    // going again.
    EXPECT_EQ(mech.ai.shots.size(), 2u);
    EXPECT_EQ(motor->GetParameter(Door::actionParam), 1.0f);
}

TEST_F(DoorMotions, AStateChangeDuringAMotionWaitsForTheStillStateAndTheBodiesSnapToTheStateAtThePanelsEnd)
{
    Door& door = Make();
    door.StateNode()->SetState(1);
    // 2 s in, one second after the panel began to rise, so the change of state falls into the
    // panel phase.
    Step(120);
    ASSERT_TRUE(door.IsAnimating());
    door.StateNode()->SetState(0);
    int snappedAt = -1, stillAt = -1, closingAt = -1;
    // The panel needs about 180 more steps to arrive, so 300 leave room for the still state and
    // the start of the closing.
    for (int s = 1; s <= 300 && closingAt < 0; ++s) {
        Step();
        // The first step without panel motion: here the bodies follow the state node and not the
        // motion that just ended.
        if (snappedAt < 0 && !door.IsAnimating()) {
            snappedAt = s;
            EXPECT_EQ(BodiesOffset(door), Vector2()) << "shut, as the state now says";
        }
        if (stillAt < 0 && IsIn(door, door.Opened()))
            stillAt = s;
        if (IsIn(door, door.Closing()))
            closingAt = s;
    }
    ASSERT_GT(snappedAt, 0);
    ASSERT_GT(stillAt, 0) << "the opening runs to its end";
    // The changed state is acted on from the still state, which lasts a single step here.
    EXPECT_EQ(closingAt, stillAt + 1) << "the closing starts the step after";
    // The value is up again because the closing has begun.
    EXPECT_EQ(door.get_OperatingState()->Value(), 1.0f);
}

TEST_F(DoorMotions, ChambersSnapTheDoorToItsStateStopTheMotorAndReleaseOperating)
{
    Door& door = Make();
    Logic::Nodes::State& probe = *mech.circuit.State(0.0f);
    door.get_OperatingState()->ConnectTo(&probe);
    door.StateNode()->SetState(1);
    // 100 steps are about 1.7 s, so the panel is moving and the motor runs when the chamber is
    // left.
    Step(100);
    ASSERT_EQ(probe.Value(), 1.0f);
    ASSERT_TRUE(door.MotorSource()->IsPlaying());
    door.OnChamberDeactivate();
    // The source stays with the door and just its playing sound is stopped; that sound may already
    // be gone, so null is accepted as well.
    const Zividuz::Sounds::Sound* sound = door.MotorSource()->RealSound().Value();
    EXPECT_TRUE(!sound || !sound->IsPlaying()) << "stopped at once";
    // The door jumps to the end its state asks for, without playing the remaining 3 s or so.
    EXPECT_TRUE(IsIn(door, door.Opened()));
    EXPECT_EQ(BodiesOffset(door), Vector2(0, -64));
    EXPECT_EQ(probe.Value(), 0.0f);
    door.StateNode()->SetState(0);
    // The linked node is pushed to 1 by hand while "operating" itself already stands at 0. Going
    // back to 0 shows that activation publishes the value even when it has not changed.
    probe.SetState(1);
    door.OnChamberActivate();
    EXPECT_TRUE(IsIn(door, door.Closed()));
    EXPECT_EQ(BodiesOffset(door), Vector2());
    EXPECT_EQ(probe.Value(), 0.0f) << "published again";
    // A step after the snap would start a motion if the still state and the node disagreed.
    Step();
    EXPECT_TRUE(IsIn(door, door.Closed())) << "nothing left to animate";
}

TEST_F(DoorMotions, DisposalStopsTheMotorAndTakesTheBodiesOut)
{
    Door& door = Make();
    door.StateNode()->SetState(1);
    Step(10);
    // Makes sure there is a running motor to stop; otherwise the checks after Dispose would prove
    // little.
    ASSERT_TRUE(door.MotorSource()->IsPlaying());
    door.Dispose();
    EXPECT_EQ(door.MotorSource(), nullptr);
    EXPECT_EQ(door.get_Bodies()->Count(), 0);
}

TEST_F(DoorMotions, TheDoorIsAMetalCircuitObjectThatTakesNoHurt)
{
    Door& door = Make();
    EXPECT_TRUE(door.Is(Zividuz::Engine::Interface::CIRCUIT_OBJECT));
    EXPECT_TRUE(door.Is(Zividuz::Engine::Interface::MATERIAL));
    EXPECT_FALSE(door.Is(Zividuz::Engine::Interface::HURTABLE));
    EXPECT_EQ(door.get__Material_GetMaterial(), Zividuz::Scene::MaterialType::METAL);
    EXPECT_EQ(static_cast<int>(door.get__Material_GetMaterial()), 2);
    // A circuit reaches the door through "state"; "operating" is a second node beside it.
    EXPECT_EQ(door.get_CircuitNode(), door.StateNode());
    EXPECT_NE(door.get_OperatingState(), nullptr);
    EXPECT_EQ(door.get_Bodies()->Count(), 4);
    // The body leads back to its door, so code that has just a body can find the object it belongs
    // to.
    EXPECT_EQ(door.get_Bodies()[0][0].userData, &door);
}

// ---- Knocks ----

namespace {

// Throws a dashing creature at a door without simulating the impact: Dashing writes the skill's
// fields and Hit raises the collision event on a chosen body with a chosen speed. SetUp must have
// found the dash skill before either is used.
struct Knocks : DoorRoom {
    Objects::Zividuz* creature = nullptr;
    Objects::DashSkill* dash = nullptr;
    void SetUp() override
    {
        DoorRoom::SetUp();
        creature = &world.Players().SpawnMonster(Objects::MonsterClass::ENFORCER, Vector2(150, 200), false);
        creature->squeezing->current = creature->squeezing->target = 0;
        creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::DASH)] = 2;
        world.Step(20);
        // With no controller the creature is not steered, and its dash is what the tests set by
        // hand.
        creature->SetController(nullptr);
        world.Settle();
        dash = creature->ClassSkills().GetSkillByType<Objects::DashSkill>(Objects::SkillUpgradeType::DASH);
        // Dashing writes through this pointer, so the setup stops if the skill was not found.
        ASSERT_NE(dash, nullptr);
    }
    // On gives the attack charge and an end time 100 past the present clock, which lasts through
    // the few steps taken here. Off puts both fields back to an idle dash.
    void Dashing(bool on)
    {
        dash->dashCharge = on ? Objects::DashSkill::attackDashCharge : -1;
        dash->dashEndTime = on ? world.clock.time + 100 : 0;
    }
    void Hit(Door& door, float speed, int body = 1)
    {
        auto& gate = (*door.get_Bodies())[body];
        // The event names the door's body first and the creature's second, with the speed along X.
        gate.EmitCollisionEvent(Zividuz::Physics::BodyCollision(&gate, &creature->allNodes[0]->Body(), Vector2(speed, 0),
                                                                Vector2(-10, 0)));
    }
};

} // namespace

TEST_F(Knocks, ADamagingCreatureFasterThanThreeKnocksLoudlyAtMostEveryFifthOfASecond)
{
    Door& door = Make();
    Dashing(true);
    ASSERT_TRUE(creature->ClassSkills().IsSkillDamaging());
    // The limit is strict: 3.0 is silent and 3.01 knocks.
    Hit(door, 3.0f);
    EXPECT_TRUE(mech.ai.shots.empty()) << "not at exactly 3";
    Hit(door, 3.01f, 2);
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    const AIShot& knock = mech.ai.shots[0];
    // The knock comes from the body that was hit, number 2 here, not from the door's own position.
    EXPECT_EQ(knock.position, (*door.get_Bodies())[2].center->Position());
    EXPECT_EQ(knock.volume, 0.6f);
    EXPECT_EQ(knock.rangeScale, 0.4f);
    EXPECT_EQ(knock.type, Sounds::AISoundType::TERRIFYING);
    EXPECT_FALSE(knock.isSilent) << "heard by the player too";
    EXPECT_THAT(knock.path, ::testing::HasSubstr("sounds/demolition/obstacles/vent_pound_strong"));
    // Six steps are 0.1 s, within the pause of 0.2 s.
    Step(6);
    Hit(door, 8.0f);
    EXPECT_EQ(mech.ai.shots.size(), 1u) << "0.1 s later: still cooling down";
    // Now 13 steps, about 0.22 s after the first knock. It is only 7 steps after the refused hit,
    // so a refused hit must not restart the pause.
    Step(7);
    Hit(door, 8.0f);
    EXPECT_EQ(mech.ai.shots.size(), 2u) << "more than 0.2 s later";
    EXPECT_TRUE(IsIn(door, door.Closed()));
    EXPECT_EQ(BodiesOffset(door), Vector2()) << "the door takes no harm";
}

TEST_F(Knocks, WithoutADamagingSkillOrFromSomethingElseThereIsNoKnock)
{
    Door& door = Make();
    Dashing(false);
    ASSERT_FALSE(creature->ClassSkills().IsSkillDamaging());
    Hit(door, 20.0f);
    // The dash is on again, so the silence that follows is owed to what did the hitting: a body of
    // another door at speed 20.
    Dashing(true);
    auto& gate = (*door.get_Bodies())[0];
    auto& other = (*Make(DoorMode::CLOSE_TO_CEILING, false, 1, 1, Vector2(100, 176)).get_Bodies())[0];
    gate.EmitCollisionEvent(Zividuz::Physics::BodyCollision(&gate, &other, Vector2(20, 0), Vector2()));
    EXPECT_TRUE(mech.ai.shots.empty());
}

// ---- Drawing ----

namespace {

// Draws doors into a recording renderer and reads the queued vertices back as quads. Sheet, batch
// and layers depend on each other in the order they are declared, so that order must stay.
struct DoorDrawing : DoorRoom {
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 256};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);

    struct Quad {
        Vector2 min;
        Framework::Color color;
    };

    void SetUp() override
    {
        DoorRoom::SetUp();
        // The nine part sprites are put on one sheet, so their quads land in one list in the order
        // they were drawn. A part left out would be missing from that list.
        for (const char* name :
             {"Objects/large_door_ceiling", "Objects/large_door_floor", "Objects/large_door_plate_ceiling",
              "Objects/large_door_plate_floor", "Objects/large_door_sheath_floor", "Objects/large_door_sheath_ceiling",
              "Objects/large_door_engine", "Objects/large_door_lock_left", "Objects/large_door_lock_right"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }
    // Restarts the batch so that the quads of an earlier call are not counted, draws one pass and
    // reads the queue before the batch ends.
    std::vector<Quad> Drawn(const Door& door, bool foreground)
    {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
        Zividuz::Animation::AnimationBatches batches;
        // Draws the present state in full, not a blend with the step before.
        batches.lerp = 1;
        batches.time = world.clock.time;
        Door& d = const_cast<Door&>(door);
        foreground ? d.DrawForeground(batches) : d.Draw(batches);
        std::vector<Quad> quads;
        const auto& v = sheet.QueuedVertices();
        // Four vertices make one quad, so a list of 20 vertices gives 5.
        for (size_t q = 0; q + 4 <= v.size(); q += 4) {
            Vector2 min(1e9f, 1e9f);
            for (size_t k = 0; k < 4; ++k)
                min = Vector2(std::min(min.X, v[q + k].Position.X), std::min(min.Y, v[q + k].Position.Y));
            quads.push_back({min, v[q].Color});
        }
        return quads;
    }
    // Where a sprite drawn at `at` starts: its pivot lies there.
    Vector2 Corner(const std::string& name, Vector2 at)
    {
        const Graphics::Sprite& s = *world.Sprites(name).LastSprite();
        // The pivot is a fraction of the size: at 0.5 of a sprite 40 wide the left edge lies 20
        // before the drawn place.
        return at - Vector2(s.FractionPivot().X * s.Width(), s.FractionPivot().Y * s.Height());
    }
};

} // namespace

TEST_F(DoorDrawing, ThePartsSitWhereTheirMountingPutsThem)
{
    const Vector2 at(300, 176);
    // Sizes come from the loaded sprites, so the expected places follow a change of the art.
    const float eh = world.Sprites("Objects/large_door_engine").LastSprite()->Height();
    const float pw = world.Sprites("Objects/large_door_plate_ceiling").LastSprite()->Width();
    Door& ceiling = Make(DoorMode::CLOSE_TO_CEILING);
    EXPECT_EQ(ceiling.enginePosition, at + Vector2(20, -0.75f * eh));
    // The sheath sits at the end the panel shuts against: 64 below the door's place for the
    // ceiling mounting, level with it for the floor one. The plate takes the opposite end.
    EXPECT_EQ(ceiling.sheathPosition, at + Vector2(12, 64));
    // Centres the plate 8 to the right of the door's X: a plate 40 wide would start at -20 + 8 =
    // -12.
    EXPECT_EQ(ceiling.platePosition, at + Vector2(-pw / 2 + 8, 0));
    Door& floor = Make(DoorMode::CLOSE_TO_FLOOR);
    EXPECT_EQ(floor.enginePosition.X, at.X + 10);
    EXPECT_NEAR(floor.enginePosition.Y, at.Y + 64 + (2.0f / 3.0f) * eh, 1e-4f);
    EXPECT_EQ(floor.sheathPosition, at + Vector2(12, 0));
    EXPECT_EQ(floor.platePosition, at + Vector2(-pw / 2 + 8, 64));
    const float lh = world.Sprites("Objects/large_door_lock_left").LastSprite()->Height();
    // Half a lock's height away from the sheath, less one unit so that they overlap; below the
    // sheath here, above it for the floor door.
    EXPECT_EQ(ceiling.lockPosition, ceiling.sheathPosition + Vector2(0, lh / 2 - 1));
    EXPECT_EQ(floor.lockPosition, floor.sheathPosition + Vector2(0, -lh / 2 + 1));
}

TEST_F(DoorDrawing, TheBackgroundHasThePanelWhereTheMotionPutsIt)
{
    Door& shut = Make();
    auto quads = Drawn(shut, false);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].min, shut.doorPosition) << "its top-left corner at the door's place";
    EXPECT_EQ(quads[0].color, Framework::Color::White());
    Door& open = Make(DoorMode::CLOSE_TO_FLOOR, true);
    quads = Drawn(open, false);
    ASSERT_EQ(quads.size(), 1u);
    // An open floor door has its panel drawn 64 lower, the same offset its bodies have.
    EXPECT_EQ(quads[0].min, open.doorPosition + Vector2(0, 64));
}

TEST_F(DoorDrawing, TheForegroundDrawsPlateMotorWheatSheathAndBothLocksInOrder)
{
    Door& door = Make();
    const auto quads = Drawn(door, true);
    // The order in the list is the drawing order, so later parts cover earlier ones and a change
    // of order would change the picture.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].min, Corner("Objects/large_door_plate_ceiling", door.platePosition));
    EXPECT_EQ(quads[0].color, Framework::Color::White());
    EXPECT_EQ(quads[1].min, Corner("Objects/large_door_engine", door.enginePosition));
    // A ceiling door uses the floor sheath, since its panel comes down onto the floor.
    EXPECT_EQ(quads[2].min, Corner("Objects/large_door_sheath_floor", door.sheathPosition));
    EXPECT_EQ(quads[2].color, Framework::Color(245, 222, 179, 255)) << "Wheat, not white";
    EXPECT_EQ(quads[3].min, Corner("Objects/large_door_lock_left", door.lockPosition));
    EXPECT_EQ(quads[4].min, Corner("Objects/large_door_lock_right", door.lockPosition));
}

TEST_F(DoorMotions, TheMotorTurnsOneWayWhileOpeningAndTheOtherOtherwiseMirroredByMode)
{
    for (const DoorMode mode : {DoorMode::CLOSE_TO_CEILING, DoorMode::CLOSE_TO_FLOOR}) {
        // The mode's number doubles as the index of the motor's skin at rest, and the other
        // direction is 1 - m.
        const int m = static_cast<int>(mode);
        Door& door = Make(mode, false, 2, 10);
        EXPECT_EQ(door.EngineSkin(), m) << "still";
        door.StateNode()->SetState(1);
        int opening = -1, closing = -1;
        for (int s = 0; s < 2000 && !IsIn(door, door.Opened()); ++s) {
            Step();
            // Sampled in the phase that raises or drops the panel. The second test is needed
            // because CurrentState alone does not tell whether the door is in its opening motion.
            if (&door.Opening().CurrentState() == &door.DoorOpening() && IsIn(door, door.Opening()))
                opening = door.EngineSkin();
        }
        door.StateNode()->SetState(0);
        for (int s = 0; s < 3000 && !IsIn(door, door.Closed()); ++s) {
            Step();
            if (door.IsAnimating())
                closing = door.EngineSkin();
        }
        // With m = 0 the opening shows skin 1 and the closing skin 0; with m = 1 it is the other
        // way round. A value still at -1 would mean that the panel phase was not seen.
        EXPECT_EQ(opening, 1 - m);
        EXPECT_EQ(closing, m);
    }
}

TEST(DoorSystemPasses, ItUpdatesAtDoorAndDrawsThePanelBehindAndThePartsInFront)
{
    DoorSystem system;
    using L = Zividuz::Scene::ObjectLayers;
    EXPECT_EQ(system.mainOrder, Zividuz::Scene::ObjectTypeOrder::DOOR);
    EXPECT_EQ(static_cast<int>(system.mainOrder), 46);
    EXPECT_THAT(system.usedLayers, ::testing::UnorderedElementsAre(L::UPDATE, L::BG1, L::FG2));
    EXPECT_EQ(system.LayerOrder(L::UPDATE), 46);
    EXPECT_EQ(system.LayerOrder(L::BG1), 46);
    // The front pass has an order of its own, 63, while updating and the panel's pass keep the
    // door's 46.
    EXPECT_EQ(system.LayerOrder(L::FG2), 63);
}

TEST_F(DoorMotions, TheSystemSteersItsDoorsInOrderAndDisposesThem)
{
    Door& a = Make();
    // One door starts shut and the other open, so the two states set below start an opening and a
    // closing.
    Door& b = Make(DoorMode::CLOSE_TO_FLOOR, true);
    DoorSystem system;
    system.Add(static_cast<Zividuz::Engine::GameObject&>(a));
    system.Add(static_cast<Zividuz::Engine::GameObject&>(b));
    EXPECT_EQ(system.EntitiesCount(), 2);
    a.StateNode()->SetState(1);
    b.StateNode()->SetState(0);
    world.Step();
    world.Settle();
    // The doors are driven by the system's own Update here, so both "operating" values show that
    // it reached each of its two doors.
    system.Update();
    EXPECT_EQ(a.get_OperatingState()->Value(), 1.0f);
    EXPECT_EQ(b.get_OperatingState()->Value(), 1.0f);
    // Both motions have just begun, so finding the doors in their end states shows that the call
    // was passed on to them.
    system.OnChamberActivate();
    EXPECT_TRUE(IsIn(a, a.Opened()));
    EXPECT_TRUE(IsIn(b, b.Closed()));
    // Disposing the system disposes the doors it was given, so they must not be used as working
    // doors afterwards.
    system.Dispose();
    EXPECT_TRUE(a.IsDisposed());
    EXPECT_TRUE(b.IsDisposed());
}
