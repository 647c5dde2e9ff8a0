/*
 * Tests of logic-circuit nodes: a test makes nodes from a circuit, wires them with ConnectTo,
 * drives them with SetState and checks values or what a recorder at the end of the chain heard.
 * Gates such as Xor or Sum only note a signal and compute in the next Circuit::Update, while nodes
 * such as Not or Threshold answer inside SetState. Smooth, Sequencer and Delay need repeated
 * updates, and Delay also needs the clock moved. Tests that lend the fixture's world a level or
 * camera take it back before that local object dies. The last test checks the script names against
 * the nodes their factories make.
 */
#include "LogicTestSupport.h"

#include "../engine/CameraTestSupport.h"
#include "../scene/LevelTestSupport.h"

#include "scene/Level.h"
#include "gameplay/logic/CircuitFactories.h"

namespace LogicTesting {
namespace {

using namespace Gameplay::Logic::Nodes;

using NodeTest = CircuitFixture;

// A gate fed by states with the given values, connected in order, after one circuit pass.
template <class G>
float Gate(Circuit& circuit, G* gate, std::initializer_list<float> inputs)
{
    // Connecting before SetState lets the signal reach the gate. A state also signals when it is
    // set to the value it already has, so an input of 0 still triggers the computation.
    for (float input : inputs) {
        State* source = circuit.State(0.0f);
        source->ConnectTo(gate);
        source->SetState(input);
    }
    circuit.Update();
    return gate->Value();
}

// The first connected source is left out of the count, so the order of connecting matters: {1, 0}
// gives 0 but {0, 1} gives 1. In {1, 1, 1} two sources count and cancel out, and a lone source
// gives 0 whatever its value.
TEST_F(NodeTest, XorCountsFromTheSecondSourceOn)
{
    EXPECT_EQ(Gate(circuit, circuit.Xor(), {1, 0}), 0.0f);
    EXPECT_EQ(Gate(circuit, circuit.Xor(), {0, 1}), 1.0f);
    EXPECT_EQ(Gate(circuit, circuit.Xor(), {1, 1, 1}), 0.0f);
    EXPECT_EQ(Gate(circuit, circuit.Xor(), {1}), 0.0f);
    EXPECT_EQ(Gate(circuit, circuit.Xor(), {0}), 0.0f);
}

// Or is the largest input with a floor of 0, and Nor is 1 minus that: {0.25, 0.5} gives 1 - 0.5 =
// 0.5. Sum adds signed values, and And multiplies them: -0.5 * 0.5 = -0.25.
TEST_F(NodeTest, OrAndNorIgnoreNegativesSumAndAndDoNot)
{
    EXPECT_EQ(Gate(circuit, circuit.Or(), {-0.5f, -0.25f}), 0.0f);
    EXPECT_EQ(Gate(circuit, circuit.Or(), {0.25f, 0.75f}), 0.75f);
    EXPECT_EQ(Gate(circuit, circuit.Nor(), {-0.5f}), 1.0f);
    EXPECT_EQ(Gate(circuit, circuit.Nor(), {0.25f, 0.5f}), 0.5f);
    EXPECT_EQ(Gate(circuit, circuit.Sum(), {-0.5f, 0.25f}), -0.25f);
    EXPECT_EQ(Gate(circuit, circuit.And(), {-0.5f, 0.5f}), -0.25f);
    // A gate without sources computes only once signalled; then And gives 1 and Sum 0.
    And* alone = circuit.And();
    Sum* none = circuit.Sum();
    circuit.Update();
    EXPECT_EQ(alone->Value(), 0.0f);
    // Signalling the gate with itself as sender requests a computation without connecting a
    // source. The results are those of an empty product, 1, and an empty sum, 0.
    alone->ReceiveSignal(*alone);
    none->ReceiveSignal(*none);
    circuit.Update();
    EXPECT_EQ(alone->Value(), 1.0f);
    EXPECT_EQ(none->Value(), 0.0f);
}

// A Nor of nothing would be 1, yet the gate reads 0 and stays silent until a signal arrives. After
// that a computation is sent on even when the result is the same, hence two 1s for two inputs of
// 0.
TEST_F(NodeTest, GatesReadZeroUntilAnInputAndSendEveryRecompute)
{
    Nor* nor = circuit.Nor();
    Recorder* r = AddRecorder();
    nor->ConnectTo(r);
    circuit.Update();
    EXPECT_EQ(nor->Value(), 0.0f);
    EXPECT_TRUE(r->heard.empty());
    State* in = circuit.State(0.0f);
    in->ConnectTo(nor);
    in->SetState(0.0f);
    circuit.Update();
    in->SetState(0.0f);
    circuit.Update();
    EXPECT_EQ(r->heard, (std::vector<float>{1.0f, 1.0f}));
    // Many signals in one step: one recompute.
    in->SetState(0.25f);
    in->SetState(0.5f);
    circuit.Update();
    // Only the last value set before the update counts. Computing per signal would have sent 1 -
    // 0.25 = 0.75 as well and made four entries.
    EXPECT_EQ(r->heard.size(), 3u);
    EXPECT_EQ(r->heard.back(), 0.5f);
}

// There is no circuit.Update here: these nodes must have their new value by the time SetState
// returns. For 0.5, Not gives 1 - 0.5, Amp gives 0.5 * -2 = -1, and Threshold is on because
// reaching the limit is enough.
TEST_F(NodeTest, ImmediateTypes)
{
    State* in = circuit.State(0.0f);
    Not* inverse = circuit.Not();
    Amp* amp = circuit.Amp(-2.0f);
    Threshold* threshold = circuit.Threshold(0.5f);
    Recorder* heard = AddRecorder();
    in->ConnectTo(inverse);
    in->ConnectTo(amp);
    // ConnectTo returns the node it was given, so a chain reads from left to right.
    in->ConnectTo(threshold)->ConnectTo(heard);
    in->SetState(0.5f);
    EXPECT_EQ(inverse->Value(), 0.5f);
    EXPECT_EQ(amp->Value(), -1.0f);
    EXPECT_EQ(threshold->Value(), 1.0f);
    // Threshold sends only when its result changes, unlike the gates: 0.5 and 0.75 both leave it
    // at 1, so the recorder hears nothing new until 0.25 turns it off.
    in->SetState(0.5f);
    in->SetState(0.75f);
    EXPECT_EQ(heard->heard, (std::vector<float>{1.0f}));
    in->SetState(0.25f);
    EXPECT_EQ(heard->heard, (std::vector<float>{1.0f, 0.0f}));
}

// Setting a switch to its starting value would not use up its one change. The first different
// value does, and later ones are ignored whether they come by signal or by a direct SetState.
TEST_F(NodeTest, SwitchLocksAfterItsFirstChangeAndPassTakesOnlyItsValue)
{
    State* in = circuit.State(0.0f);
    Switch* sw = circuit.Switch(0.0f);
    Pass* pass = circuit.Pass(1.0f);
    Recorder* passed = AddRecorder();
    in->ConnectTo(sw);
    in->ConnectTo(pass)->ConnectTo(passed);
    in->SetState(1.0f);
    in->SetState(0.0f);
    EXPECT_EQ(sw->Value(), 1.0f);
    sw->SetState(0.0f);
    EXPECT_EQ(sw->Value(), 1.0f);
    // Rounding is not equality.
    Switch* exact = circuit.Switch(0.1f);
    // The sum differs from 0.1f by several float steps, so it must count as the one change and
    // lock the switch against 0.5. A comparison with a tolerance would let 0.5 through.
    exact->SetState(0.1f + 1e-7f);
    exact->SetState(0.5f);
    EXPECT_EQ(exact->Value(), 0.1f + 1e-7f);

    passed->heard.clear();
    // A direct SetState neither sends nor replaces the value the node lets through. Otherwise the
    // 0.5 signalled next would be passed on.
    pass->SetState(0.5f);
    in->SetState(0.5f);
    EXPECT_TRUE(passed->heard.empty());
    in->SetState(1.0f);
    EXPECT_EQ(passed->heard, (std::vector<float>{1.0f}));
}

// The second and third arguments are the steps per update upwards and downwards: 1 / 0.1 takes ten
// updates, 1 / 0.25 takes four. Repeated float additions of 0.1 need not add up to exactly 1, so
// the equality check requires the last step to land on the target.
TEST_F(NodeTest, SmoothReachesItsTargetExactlyThenStops)
{
    Smooth* smooth = circuit.Smooth(0.0f, 0.1f, 0.25f);
    State* in = circuit.State(0.0f);
    Recorder* r = AddRecorder();
    in->ConnectTo(smooth)->ConnectTo(r);
    in->SetState(1.0f);
    for (int i = 0; i < 10; ++i)
        circuit.Update();
    EXPECT_EQ(smooth->Value(), 1.0f);
    EXPECT_EQ(r->heard.size(), 10u);
    circuit.Update();
    EXPECT_EQ(r->heard.size(), 10u);
    in->SetState(0.0f);
    for (int i = 0; i < 4; ++i)
        circuit.Update();
    EXPECT_EQ(smooth->Value(), 0.0f);
    EXPECT_EQ(r->heard.size(), 14u);
}

// With a period of 30 and two states in use, the outputs come at steps 0, 30 and 60, and the third
// wraps round to the first state. The trailing 7s lie beyond the count and must never be heard.
TEST_F(NodeTest, SequencerCyclesEveryMaxFramesAndNeedsStates)
{
    Sequencer* seq = circuit.Sequencer(30, 2, 0.0f, 1.0f, 7, 7);
    Recorder* r = AddRecorder();
    seq->ConnectTo(r);
    std::vector<int> at;
    for (int step = 0; step < 61; ++step) {
        const size_t before = r->heard.size();
        circuit.Update();
        if (r->heard.size() != before)
            at.push_back(step);
    }
    EXPECT_EQ(at, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(r->heard, (std::vector<float>{0.0f, 1.0f, 0.0f}));

    // A count of 0 leaves nothing to send, even with a period of one frame. A count of 9 is cut to
    // the four values that can be given.
    Sequencer* empty = circuit.Sequencer(1, 0, 1, 1, 1, 1);
    Recorder* silent = AddRecorder();
    empty->ConnectTo(silent);
    for (int step = 0; step < 3; ++step)
        circuit.Update();
    EXPECT_TRUE(silent->heard.empty());
    EXPECT_TRUE(circuit.Sequencer(1, 9, 1, 2, 3, 4)->states.size() == 4u);
}

// A new signal restarts the wait. The second one comes at time 1, so at 2.5 only 1.5 has passed
// and nothing is sent, although the first is already older than 2. At 3.0 the full 2 has passed
// and 0.75 goes out once.
TEST_F(NodeTest, DelayOutputsTheLastValueOnceSignalsStop)
{
    Delay* delay = circuit.Delay(2.0f);
    State* in = circuit.State(0.0f);
    Recorder* r = AddRecorder();
    in->ConnectTo(delay)->ConnectTo(r);
    in->SetState(0.25f);
    Advance(1.0);
    circuit.Update();
    in->SetState(0.75f);
    Advance(1.5);
    circuit.Update();
    EXPECT_TRUE(r->heard.empty());
    Advance(0.5);
    circuit.Update();
    EXPECT_EQ(r->heard, (std::vector<float>{0.75f}));
    circuit.Update();
    EXPECT_EQ(r->heard.size(), 1u);
    // A direct SetState skips the wait and sends at once.
    delay->SetState(0.5f);
    EXPECT_EQ(r->heard, (std::vector<float>{0.75f, 0.5f}));
}

// Signals and SetState change only the input side, and nothing flows on by itself. SetOutput sends
// when the output changes, so its repeated 1 is silent, while ForceSendUpdate sends the unchanged
// output again.
TEST_F(NodeTest, FilterKeepsItsInputApart)
{
    Filter* filter = circuit.Filter(0.0f, 0.0f);
    State* in = circuit.State(0.0f);
    Recorder* r = AddRecorder();
    in->ConnectTo(filter)->ConnectTo(r);
    in->SetState(0.5f);
    filter->SetState(0.75f);
    EXPECT_EQ(filter->Input(), 0.75f);
    EXPECT_TRUE(filter->IsInputOn());
    EXPECT_EQ(filter->Output(), 0.0f);
    filter->SetOutput(0.0f);
    EXPECT_TRUE(r->heard.empty());
    filter->SetOutput(1.0f);
    filter->SetOutput(1.0f);
    filter->ForceSendUpdate();
    EXPECT_EQ(r->heard, (std::vector<float>{1.0f, 1.0f}));
}

// Setting the value it already has leaves the cue usable, though it is still sent. Being used up
// does not silence the cue either: the final 0 is heard too.
TEST_F(NodeTest, ProgressCueIsUsedByItsFirstChangeOnly)
{
    ProgressCue* cue = circuit.ProgressCue(0.0f);
    Recorder* r = AddRecorder();
    cue->ConnectTo(r);
    cue->SetState(0.0f);
    EXPECT_TRUE(cue->canBeUsed);
    cue->SetState(1.0f);
    EXPECT_FALSE(cue->canBeUsed);
    cue->SetState(0.0f);
    EXPECT_EQ(r->heard, (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST_F(NodeTest, BeatLevelEndsTheLevelOnEachOnSignal)
{
    LevelTesting::TestWorld levelWorld;
    Scene::Level level;
    level.InitializeCore(levelWorld);
    world->level = &level;
    BeatLevel* beat = circuit.BeatLevel("junkyard");
    State* in = circuit.State(0.0f);
    in->ConnectTo(beat);
    in->SetState(0.01f);
    EXPECT_FALSE(level.IsBeaten);
    in->SetState(1.0f);
    EXPECT_TRUE(level.IsBeaten);
    EXPECT_EQ(level.NextLevel, "junkyard");
    // The node acts on the level but keeps its own value at 0.
    EXPECT_EQ(beat->Value(), 0.0f);
    ASSERT_FALSE(levelWorld.calls.empty());
    EXPECT_EQ(levelWorld.calls.back().substr(levelWorld.calls.back().size() - 11), " 0 transfer");
    // The world belongs to the fixture and outlives the local level, so the pointer must not stay
    // behind.
    world->level = nullptr;
}

// The node holds a prepared sweep of its own, and an on signal plays it on the world's camera with
// its flags carried over. An off signal stops it.
TEST_F(NodeTest, SweepPlaysOnTheCameraWhileOn)
{
    TestSupport::CameraTestHost host;
    Engine::Camera camera(host);
    camera.SetFrustum({0, 0, 640, 360});
    TestSupport::FollowedObject followed;
    camera.SetFollowed(&followed);
    world->camera = &camera;
    Sweep* sweep = circuit.Sweep(Engine::CameraSweepFlag::CONTROLS_DISABLED);
    EXPECT_EQ(sweep->CameraSweep()->flags, 2);
    EXPECT_EQ(circuit.Sweep()->CameraSweep()->flags, 7);
    sweep->CameraSweep()->SweepTo(Framework::Vector2(50, 50), 1.0f);
    State* in = circuit.State(0.0f);
    Recorder* r = AddRecorder();
    in->ConnectTo(sweep)->ConnectTo(r);
    in->SetState(1.0f);
    EXPECT_TRUE(sweep->IsSweeping());
    EXPECT_TRUE(camera.sweep.IsSweeping());
    EXPECT_EQ(camera.sweep.flags, 2);
    in->SetState(0.0f);
    EXPECT_FALSE(sweep->IsSweeping());
    EXPECT_EQ(r->heard, (std::vector<float>{1.0f, 0.0f}));
    in->SetState(1.0f);
    circuit.Update();
    EXPECT_TRUE(sweep->IsSweeping());
    camera.sweep.FastForward();
    // Upadate returns true while some of the sweep remains, so each remaining part is skipped in
    // turn. The node notices the end only in the next circuit update, and its value stays 1
    // because no off signal came.
    while (camera.sweep.Upadate())
        camera.sweep.FastForward();
    circuit.Update();
    EXPECT_FALSE(sweep->IsSweeping());
    EXPECT_EQ(sweep->Value(), 1.0f);
    world->camera = nullptr;
}

TEST_F(NodeTest, WaitForEventSendsWhenTheEventFires)
{
    Engine::CameraSweepEvent event;
    WaitForEvent* wait = circuit.WaitForEvent(&event);
    Recorder* r = AddRecorder();
    wait->ConnectTo(r);
    event.Notify();
    EXPECT_EQ(r->heard, (std::vector<float>{1.0f}));
    // An event that outlives its circuit calls nothing.
    Engine::CameraSweepEvent lasting;
    {
        // The block destroys the circuit and its node before Notify. No value is checked: a
        // subscription left behind would call into a destroyed node.
        Circuit other;
        other.WaitForEvent(&lasting);
    }
    lasting.Notify();
}

// The argument is the initial Q, which one update settles. A changed input gets two updates to
// work through the latch, and the three updates after an input drops to 0 show that the state is
// held and does not drift back.
TEST_F(NodeTest, SRLatchSettlesSetsResetsAndHolds)
{
    auto* latch = circuit.SRLatch(1.0f);
    circuit.Update();
    EXPECT_EQ(latch->Q()->Value(), 1.0f);
    EXPECT_EQ(latch->NQ()->Value(), 0.0f);
    State* set = circuit.State(0.0f);
    State* reset = circuit.State(0.0f);
    set->ConnectTo(latch->Set());
    reset->ConnectTo(latch->Reset());
    reset->SetState(1.0f);
    circuit.Update();
    circuit.Update();
    EXPECT_EQ(latch->Q()->Value(), 0.0f);
    EXPECT_EQ(latch->NQ()->Value(), 1.0f);
    reset->SetState(0.0f);
    for (int i = 0; i < 3; ++i)
        circuit.Update();
    EXPECT_EQ(latch->Q()->Value(), 0.0f);
    set->SetState(1.0f);
    circuit.Update();
    circuit.Update();
    EXPECT_EQ(latch->Q()->Value(), 1.0f);
    set->SetState(0.0f);
    for (int i = 0; i < 3; ++i)
        circuit.Update();
    EXPECT_EQ(latch->Q()->Value(), 1.0f);
    EXPECT_EQ(latch->NQ()->Value(), 0.0f);
}

// The window includes its lower bound and excludes its upper one: 0.2 is on, 0.8 is off.
TEST_F(NodeTest, WindowTestIsOnInsideItsWindowEvenForAFirstInput)
{
    for (float input : {0.2f, 0.5f, 0.8f, 0.1f}) {
        SCOPED_TRACE(input);
        // A new circuit per value makes it the window's first input, with no earlier state to lean
        // on.
        Circuit fresh;
        fresh.Initialize(world.get());
        auto* window = fresh.WindowTest(0.2f, 0.8f);
        State* in = fresh.State(0.0f);
        in->ConnectTo(window->Input);
        in->SetState(input);
        fresh.Update();
        EXPECT_EQ(window->Output->IsOn(), input >= 0.2f && input < 0.8f);
    }
    // One window through a sequence of inputs.
    auto* window = circuit.WindowTest(0.2f, 0.8f);
    State* in = circuit.State(0.0f);
    in->ConnectTo(window->Input);
    // The inputs leave the window both above and below and come back in, and one update must be
    // enough for each move.
    for (auto [input, on] : {std::pair{0.5f, true}, {0.9f, false}, {0.3f, true}, {0.1f, false}, {0.79f, true}}) {
        in->SetState(input);
        circuit.Update();
        EXPECT_EQ(window->Output->IsOn(), on) << input;
    }
}

} // namespace
} // namespace LogicTesting

namespace LogicTesting {
namespace {

TEST_F(CircuitFixture, ScriptNamesMakeTheirNodes)
{
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"STATE", "State"},   {"SWITCH", "Switch"}, {"FILTER", "Filter"},     {"PROGRESS_CUE", "ProgressCue"},
        {"PASS", "Pass"},     {"SEQUENCER", "Sequencer"}, {"XOR", "Xor"},     {"AND", "And"},
        {"OR", "Or"},         {"SUM", "Sum"},       {"AMP", "Amp"},           {"NOT", "Not"},
        {"INVERT", "Not"},    {"NOR", "Nor"},       {"SMOOTH", "Smooth"},     {"THRESHOLD", "Threshold"},
        {"NEXT_LEVEL", "BeatLevel"}, {"DELAY", "Delay"}, {"SWEEP", "Sweep"},  {"SWEEP_AI", "Sweep"},
        {"SWEEP_CONTROLS", "Sweep"}, {"SWEEP_AI_CONTROLS", "Sweep"}, {"WAIT_FOR_EVENT", "WaitForEvent"}};
    // All factories get the same two numbers, so one that could use more, such as SEQUENCER, must
    // still make its node.
    const float numbers[] = {0.5f, 0.25f};
    Gameplay::Logic::CircuitFactoryArguments arguments{numbers, "lab", nullptr};
    for (auto [name, type] : expected) {
        const auto* factory = Gameplay::Logic::FindCircuitFactory(name);
        ASSERT_NE(factory, nullptr) << name;
        const auto made = factory->make(circuit, arguments);
        ASSERT_NE(made.node, nullptr) << name;
        EXPECT_EQ(made.node->TypeName(), type);
    }
    // The 23 names above and the two compounds below, SRLATCH and WINDOW_TEST, make 25.
    EXPECT_EQ(Gameplay::Logic::CircuitFactories().size(), 25u);
    const int32_t flags[] = {7, 2, 1, 0};
    // The loop above added one node per name, so the node index equals the table position and
    // SWEEP sits at 18. Inserting a name before it shifts these indices.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<Gameplay::Logic::Nodes::Sweep*>(circuit.NodeAt(18 + i))->CameraSweep()->flags, flags[i]);
    EXPECT_NE(Gameplay::Logic::FindCircuitFactory("SRLATCH")->make(circuit, arguments).compound, nullptr);
    EXPECT_NE(Gameplay::Logic::FindCircuitFactory("WINDOW_TEST")->make(circuit, arguments).compound, nullptr);
    // Names are matched with their case.
    EXPECT_EQ(Gameplay::Logic::FindCircuitFactory("state"), nullptr);
}

} // namespace
} // namespace LogicTesting
