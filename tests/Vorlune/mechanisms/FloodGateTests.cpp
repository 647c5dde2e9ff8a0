// The flood gate: its geometry by mode, the timeline of a closing and an opening with their
// puffs and shakes, a change of state in mid-motion, chambers, knocks, ladders and the covers.
#include "DeviceRoom.h"

#include "gameplay/logic/Nodes.h"
#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace MechanismTesting;
using Phase = Objects::FloodGate::Phase;
using Particles = Objects::IMechanismWorld::Particles;

namespace {

// Each test builds a gate, sets its logic node to 0 to close or 1 to open, steps the room and
// compares the leaves, phase and operating state with a timeline at 60 steps a second. A closing
// lasts 240 steps and an opening 360, and the step counts are picked to land just before and on
// the turning points. Sounds, shakes and particle bursts are read from the lists the mechanisms'
// world records. The leaf helpers give a leaf's shift from its closed place, so zero means sealed.
// The last tests also call the swing and ram calculations directly and strike a leaf with a
// creature.
struct FloodGates : DeviceRoom {
    // Where leaf A's first body sits relative to its closed place.
    static Vector2 LeafA(const FloodGate& gate)
    {
        const auto& bodies = gate.BodiesA();
        return bodies[0].center->Position() - gate.gatePosition - bodies.Offsets()[0];
    }
    static Vector2 LeafB(const FloodGate& gate)
    {
        const auto& bodies = gate.BodiesB();
        return bodies[0].center->Position() - gate.gatePosition - bodies.Offsets()[0];
    }
    // Adds up the particles in the bursts of one system and not the bursts themselves, so two
    // bursts of 5 and 11 count as 16.
    int32_t Count(Particles system) const
    {
        int32_t n = 0;
        for (const MechanismBurst& b : mech.bursts)
            n += b.system == system ? b.count : 0;
        return n;
    }
};

} // namespace

TEST_F(FloodGates, EachModeHasItsLeavesOffsetsAndBox)
{
    FloodGate& flat = Gate(FloodGateMode::HORIZONTAL);
    // Each body covers 16 pixels, so the grid's columns and rows times 16 give the leaf's size.
    EXPECT_EQ(flat.BodiesA().BodiesX() * 16, 64);
    EXPECT_EQ(flat.BodiesA().BodiesY() * 16, 32);
    EXPECT_EQ(flat.gateBOffset, Vector2(64, 0));
    EXPECT_EQ(flat.rotation, Vector2(0, 1));
    EXPECT_EQ(flat.scale, Vector2(1, -1));
    EXPECT_EQ(flat.Box().minY, 160.0f - 18.0f);
    // Two leaves of 64 pixels side by side reach 128 to the right of the gate's x of 240.
    EXPECT_EQ(flat.Box().maxX, 240.0f + 128.0f);
    FloodGate& wall = Gate(FloodGateMode::VERTICAL, true, Vector2(100, 40));
    EXPECT_EQ(wall.BodiesA().BodiesX() * 16, 32);
    EXPECT_EQ(wall.BodiesA().BodiesY() * 16, 64);
    EXPECT_EQ(wall.CurrentPhase(), Phase::OPENED) << "read open";
    // Open leaves have moved apart by their own length of 64, A up and B down.
    EXPECT_EQ(LeafA(wall), Vector2(0, -64));
    EXPECT_EQ(LeafB(wall), Vector2(0, 64));
    EXPECT_THROW(FloodGate::Validate(static_cast<FloodGateMode>(2), "map, a flood gate"), Zividuz::Scene::LevelException);
}

TEST_F(FloodGates, ClosingSoundsAtOncePuffsAtTheRamsSealsAtTwoAndCoversAtFour)
{
    FloodGate& gate = Gate(FloodGateMode::HORIZONTAL, true);
    gate.StateNode()->SetState(0);
    Step();
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    EXPECT_EQ(mech.ai.shots[0].path, "sounds/doors/large_door_close");
    EXPECT_EQ(mech.ai.shots[0].position, gate.gatePosition);
    EXPECT_EQ(mech.ai.shots[0].rangeScale, 1.0f);
    EXPECT_EQ(mech.ai.shots[0].type, Sounds::AISoundType::ENVIRONMENT);
    EXPECT_EQ(gate.get_OperatingState()->Value(), 1.0f);
    // Starts at one because a step has already run; the limit of 100 ends the loop if no sparks
    // ever come.
    int steps = 1;
    while (Count(Particles::SPARKS) == 0 && steps < 100) {
        Step();
        ++steps;
    }
    // 0.23 of the 4 s closing is 0.92 s, or 55.2 steps, so the puff falls between whole steps and
    // the check allows a step and a half.
    EXPECT_NEAR(steps / 60.0f, 0.92f, 1.5f / 60) << "the ram puff at progress 0.23";
    EXPECT_EQ(Count(Particles::SPARKS), 25);
    EXPECT_EQ(Count(Particles::SMOKE), 5 + 11);
    ASSERT_EQ(mech.shakes.size(), 1u);
    EXPECT_EQ(mech.shakes[0], std::make_pair(80.0f, 0.2f));
    // Brings the total to 120 steps, however many the loop took.
    Step(120 - steps);
    EXPECT_NEAR(LeafA(gate).X, 0.0f, 1e-3f) << "sealed at 2 s";
    EXPECT_EQ(gate.CurrentPhase(), Phase::CLOSING) << "resting";
    // Now at step 239, one short of the end: the gate still operates and the second shake has not
    // come.
    Step(119);
    EXPECT_EQ(gate.get_OperatingState()->Value(), 1.0f);
    EXPECT_EQ(mech.shakes.size(), 1u);
    Step();
    EXPECT_EQ(gate.CurrentPhase(), Phase::CLOSED);
    EXPECT_EQ(gate.get_OperatingState()->Value(), 0.0f);
    EXPECT_EQ(mech.shakes.size(), 2u) << "the cover puff at 4 s";
    EXPECT_EQ(Count(Particles::SPARKS), 25) << "no sparks in the cover puff";
    EXPECT_EQ(Count(Particles::SMOKE), 2 * (5 + 11));
    // The comparison is exact here, while the one at 2 s allowed a small error: a gate at rest
    // sits precisely on its closed place.
    EXPECT_EQ(LeafA(gate), Vector2());
}

TEST_F(FloodGates, OpeningVentsSteamRestsThreeSecondsAndNeverPuffs)
{
    FloodGate& gate = Gate(FloodGateMode::VERTICAL);
    gate.StateNode()->SetState(1);
    Step();
    // From -80 to 80 by 8 makes 160 / 8 + 1 = 21 bursts, all in the first step.
    EXPECT_EQ(mech.bursts.size(), 21u) << "k from -80 to 80 in eights";
    // The line of steam runs down the middle of the 32-pixel-wide leaves, centred 64 below the
    // gate's y, where leaf A ends and leaf B begins.
    EXPECT_EQ(mech.bursts.front().position, Vector2(240 + 16, 160 - 80 + 64));
    EXPECT_EQ(mech.bursts.back().position, Vector2(240 + 16, 160 + 80 + 64));
    for (const MechanismBurst& b : mech.bursts) {
        EXPECT_EQ(b.speed, 0.25f);
        EXPECT_GE(b.color.A, 127);
    }
    EXPECT_EQ(mech.ai.shots.back().path, "sounds/doors/large_door_open");
    Step(179);
    EXPECT_EQ(LeafA(gate), Vector2()) << "resting for 3 s";
    // Step 270 is halfway through the 3 s of movement, yet the leaf has gone only 6.4 of its 64
    // pixels, so it starts slowly and does not move at an even speed.
    Step(90);
    EXPECT_NEAR(LeafA(gate).Y, -6.4f, 0.05f) << "10 % at 4.5 s";
    // Step 359 of 360, the last one in which the gate still operates.
    Step(89);
    EXPECT_EQ(gate.get_OperatingState()->Value(), 1.0f);
    Step();
    EXPECT_EQ(gate.CurrentPhase(), Phase::OPENED);
    EXPECT_EQ(gate.get_OperatingState()->Value(), 0.0f);
    EXPECT_EQ(LeafA(gate), Vector2(0, -64));
    EXPECT_TRUE(mech.shakes.empty());
    EXPECT_EQ(Count(Particles::SPARKS), 0);
}

TEST_F(FloodGates, AChangeDuringAMotionJumpsToTheOtherStillStateAtItsEnd)
{
    FloodGate& gate = Gate(FloodGateMode::HORIZONTAL, true);
    gate.StateNode()->SetState(0);
    Step(30);
    gate.StateNode()->SetState(1);
    // Step 230, ten short of the closing's 240. Twenty more pass the end, where a real opening
    // would still have almost all of its 360 steps to run.
    Step(200);
    EXPECT_EQ(gate.CurrentPhase(), Phase::CLOSING) << "the motion runs on";
    Step(20);
    EXPECT_EQ(gate.CurrentPhase(), Phase::OPENED) << "snapped open, no opening";
    EXPECT_EQ(LeafA(gate), Vector2(-64, 0));
    EXPECT_EQ(gate.get_OperatingState()->Value(), 0.0f);
}

TEST_F(FloodGates, ChamberActivationSnapsAndDeactivationOnlyStopsOperating)
{
    FloodGate& gate = Gate(FloodGateMode::HORIZONTAL);
    gate.StateNode()->SetState(1);
    // Ten steps into the opening, so neither still phase has been reached when the chamber calls
    // come.
    Step(10);
    gate.OnChamberDeactivate();
    EXPECT_EQ(gate.get_OperatingState()->Value(), 0.0f);
    EXPECT_EQ(gate.CurrentPhase(), Phase::OPENING) << "not snapped";
    gate.OnChamberActivate();
    EXPECT_EQ(gate.CurrentPhase(), Phase::OPENED);
    EXPECT_EQ(LeafB(gate), Vector2(64, 0));
}

TEST_F(FloodGates, LaddersUpToEightColumnsRightCountOnFloorGatesOnly)
{
    // The gate at (240, 160) is in column 15, row 10.
    mech.ladders = {{15, 10}, {23, 10}, {24, 10}, {18, 11}};
    FloodGate& flat = Gate(FloodGateMode::HORIZONTAL);
    EXPECT_THAT(flat.Ladders(), ::testing::ElementsAre(Vector2(240, 160), Vector2(368, 160)));
    FloodGate& wall = Gate(FloodGateMode::VERTICAL);
    EXPECT_TRUE(wall.Ladders().empty());
    // With 20 columns the last is 19, so the ladder at 23 drops out.
    mech.layerColumns = 20;
    FloodGate& edge = Gate(FloodGateMode::HORIZONTAL);
    EXPECT_THAT(edge.Ladders(), ::testing::ElementsAre(Vector2(240, 160))) << "columns outside the layer are skipped";
}

TEST_F(FloodGates, TheCoversSwingBetweenTwentyAndEightyPercentAndTheRamsNeverOverlap)
{
    FloodGate& gate = Gate(FloodGateMode::HORIZONTAL);
    const Vector2 n(1, 0);
    const struct {
        float t;
        // At 0.1 the sideways swing has not begun, so x is still 0. At 0.5 it is half done, since
        // (0.5 - 0.2) / 0.6 = 0.5, and at 1 it must land on the open place.
        Vector2 swing;
    } rows[] = {{0.1f, Vector2(0, -8)}, {0.5f, Vector2(64, -8)}, {1.0f, gate.swingOpened}};
    for (const auto& row : rows) {
        const Vector2 s = FloodGate::ComputeSwing(gate.swingClosed, gate.swingOpened, 8, row.t, n);
        EXPECT_NEAR(s.X, row.swing.X, 1e-4f) << row.t;
        EXPECT_NEAR(s.Y, row.swing.Y, 1e-4f) << row.t;
    }
    // Along x the first ram's edge is at 100 + 5 = 105 and the second's at 90 - 5 = 85, an overlap
    // of 20; afterwards the edges just meet. The last argument picks the axis: along y the other
    // pair has edges at 5 and 59, so nothing moves.
    Vector2 a(100, 0), b(90, 0);
    FloodGate::SeparateRams(a, b, 5, -5, 0);
    EXPECT_EQ(a.X - b.X, -10.0f) << "moved apart by d = 5 + 10 + 5 = 20";
    Vector2 c(0, 0), d(0, 64);
    FloodGate::SeparateRams(c, d, 5, -5, 1);
    EXPECT_EQ(c, Vector2(0, 0)) << "already apart";
}

TEST_F(FloodGates, ADamagingCreatureKnocksOnALeaf)
{
    FloodGate& gate = Gate(FloodGateMode::HORIZONTAL);
    Creature();
    Dashing(true);
    Strike(gate.BodiesB()[1], Vector2(5, 0));
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    EXPECT_EQ(mech.ai.shots[0].path, "sounds/demolition/obstacles/vent_pound_strong");
    EXPECT_EQ(mech.ai.shots[0].volume, 0.6f);
    // A second strike with no step in between adds no second knock.
    Strike(gate.BodiesB()[1], Vector2(5, 0));
    EXPECT_EQ(mech.ai.shots.size(), 1u);
}
