/*
 * Exercises signal nodes joined into a circuit, first live and then through a save and restore. A
 * State passes a new value to its destinations at once, while a gate such as And waits for its
 * turn in Circuit::Update, so many checks depend on the step in which a value moves. The circuit
 * owns its nodes and NodeAt counts them in the order they were made, which is how the save tests
 * match a restored node with its original. Restored nodes must have their values and connections
 * back without any signal having been sent.
 */
#include "LogicTestSupport.h"

#include "../engine/CameraTestSupport.h"

#include "saves/DataModelCache.h"
#include "saves/SaveAllowList.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"

#include "JsonSerializer.h"

namespace LogicTesting {
namespace {

using namespace Gameplay::Logic::Nodes;

using CircuitTest = CircuitFixture;

TEST_F(CircuitTest, OnAboveTheThresholdAndTheRatioIsNotClamped)
{
    State* node = circuit.State(0.02f);
    EXPECT_FALSE(node->IsOn());
    // A State is on only when its value is strictly above the threshold: 0.02 is off, 0.0201 is
    // on.
    node->SetState(0.0201f);
    EXPECT_TRUE(node->IsOn());
    node->SetState(1.0f);
    EXPECT_NEAR(node->ValueRatio(), 1.0f, 1e-6f);
    node->SetState(0.0f);
    // The ratio is (value - threshold) / (1 - threshold), so 0 gives -0.02 / 0.98 = -0.0204. It is
    // left negative below the threshold.
    EXPECT_NEAR(node->ValueRatio(), -0.0204f, 1e-4f);
    EXPECT_EQ(circuit.State(true)->Value(), 1.0f);
    EXPECT_EQ(circuit.Switch(false)->Value(), 0.0f);
}

TEST_F(CircuitTest, ConnectingSendsNothingChainsAndKeepsDuplicates)
{
    State* a = circuit.State(1.0f);
    State* b = circuit.State(0.0f);
    Recorder* c = AddRecorder();
    // ConnectTo returns the destination, not the node it was called on, so a chain reads in the
    // direction of the signal.
    EXPECT_EQ(a->ConnectTo(b)->ConnectTo(c), c);
    // The value 1 that a already had is not handed to b on connecting; b hears only later changes.
    EXPECT_EQ(b->Value(), 0.0f);
    EXPECT_TRUE(c->heard.empty());
    a->ConnectTo(b);
    ASSERT_EQ(b->Sources().size(), 2u);
    EXPECT_EQ(b->Sources()[0], b->Sources()[1]);
    a->SetState(0.5f);
    // b hears a twice and passes each on.
    EXPECT_EQ(c->heard, (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(CircuitTest, ConnectingToNoNodeNamesTheType)
{
    Lines lines;
    Switch* node = circuit.Switch(0.0f);
    // A null destination is reported on the console and returned as null, so a longer chain would
    // go on through a null pointer.
    EXPECT_EQ(node->ConnectTo(nullptr), nullptr);
    EXPECT_TRUE(node->Destinations().empty());
    EXPECT_TRUE(lines.Has("Can't connect a NULL node to Switch")) << lines.all;
}

TEST_F(CircuitTest, ImmediateNodesSendDepthFirst)
{
    State* a = circuit.State(0.0f);
    State* first = circuit.State(0.0f);
    State* second = circuit.State(0.0f);
    std::vector<std::string> order;
    // Replaces the recorder's handling altogether: heard stays empty, and the taps write to one
    // shared list so their order relative to each other is visible.
    struct Tap : Recorder {
        std::vector<std::string>* order = nullptr;
        std::string name;
        void ReceiveSignal(CircuitNode& source) override { order->push_back(name + "=" + std::to_string(source.Value())); }
    };
    auto deep = std::make_unique<Tap>();
    deep->order = &order;
    deep->name = "deep";
    auto late = std::make_unique<Tap>();
    late->order = &order;
    late->name = "late";
    Tap* deepTap = circuit.Add(std::move(deep));
    Tap* lateTap = circuit.Add(std::move(late));
    a->ConnectTo(first)->ConnectTo(deepTap);
    a->ConnectTo(second)->ConnectTo(lateTap);
    // Destinations are served in the order they were connected, so the branch through first
    // reports before the one through second. The six decimals come from std::to_string.
    a->SetState(1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"deep=1.000000", "late=1.000000"}));
}

TEST_F(CircuitTest, AGateActsInItsTurnOfTheCircuitUpdate)
{
    // A before the pass: C changes in that pass.
    State* a = circuit.State(0.0f);
    And* b = circuit.And();
    State* c = circuit.State(0.0f);
    a->ConnectTo(b)->ConnectTo(c);
    // The And gate hears this at once but keeps its output until its own turn in the pass, so c is
    // still 0 on the next line.
    a->SetState(1.0f);
    EXPECT_EQ(c->Value(), 0.0f);
    circuit.Update();
    EXPECT_EQ(c->Value(), 1.0f);

    // A driven by a node updated after B: C changes in the next pass.
    Sequencer* driver = circuit.Sequencer(1, 1, 0.0f, 0, 0, 0);
    // The driver was added last, so it updates after b. In the first pass it sets a to 0 when b
    // has already had its turn, and b can only act on that in the second.
    driver->ConnectTo(a);
    circuit.Update();
    EXPECT_EQ(a->Value(), 0.0f);
    EXPECT_EQ(c->Value(), 1.0f);
    circuit.Update();
    EXPECT_EQ(c->Value(), 0.0f);
}

// Makes a node during its update, as a device set up by a script might.
class Maker : public Recorder {
public:
    Circuit* circuit = nullptr;
    int updates = 0;
    // Only the first update makes a node. The new node is a Maker too and has no circuit yet, so
    // the test must set that pointer before its first turn, or this code would call Add through
    // null.
    void Update() override
    {
        ++updates;
        if (updates == 1)
            made = circuit->Add(std::make_unique<Maker>());
    }
    Maker* made = nullptr;
};

TEST_F(CircuitTest, NodesMadeDuringThePassWaitForTheNextOne)
{
    auto maker = std::make_unique<Maker>();
    maker->circuit = &circuit;
    Maker* first = circuit.Add(std::move(maker));
    circuit.Update();
    ASSERT_NE(first->made, nullptr);
    // A pass covers the nodes that were there when it began; the new one is in the circuit but is
    // not updated until the next pass.
    EXPECT_EQ(first->made->updates, 0);
    first->made->circuit = &circuit;
    circuit.Update();
    EXPECT_EQ(first->made->updates, 1);
}

TEST_F(CircuitTest, AnImmediateLoopIsStoppedAndReported)
{
    Lines lines;
    State* a = circuit.State(0.0f);
    State* b = circuit.State(0.0f);
    Recorder* tail = AddRecorder();
    a->ConnectTo(b);
    // Closes the loop: without a limit on nesting, a and b would call each other until the stack
    // ran out.
    b->ConnectTo(a);
    b->ConnectTo(tail);
    a->SetState(1.0f);
    EXPECT_EQ(b->Value(), 1.0f);
    EXPECT_TRUE(lines.Has("a State node re-sent its value more than 1000 nested times")) << lines.all;
    // b also feeds tail, so this bounds the signals that leave the loop as well as those within
    // it.
    EXPECT_LT(tail->heard.size(), 1000u);
    // The next, sound propagation runs normally.
    State* c = circuit.State(0.0f);
    State* d = circuit.State(0.0f);
    c->ConnectTo(d);
    // Uses fresh nodes to show that the stopped loop leaves no nesting count behind that would
    // block a later send.
    c->SetState(1.0f);
    EXPECT_EQ(d->Value(), 1.0f);
}

// A level object that hands out its circuit node, as devices do.
class Wired : public Engine::GameObject {
public:
    // Passes the interface flag to GameObject, which is what Is() answers from. The node pointer
    // is borrowed; the circuit remains the owner.
    explicit Wired(CircuitNode* node) : GameObject(Engine::Interface::CIRCUIT_OBJECT), node(node) {}
    CircuitNode* get_CircuitNode() override { return node; }
    CircuitNode* node;
};

TEST_F(CircuitTest, TheWorldAndLevelObjectsHandOutTheLogicTypes)
{
    Engine::GameSystem& game = *world;
    EXPECT_EQ(game.Circuit(), &circuit);
    State* node = circuit.State(1.0f);
    Wired wired(node);
    // Asking through the base type proves that the virtual call reaches the override.
    Engine::GameObject& object = wired;
    ASSERT_TRUE(object.Is(Engine::Interface::CIRCUIT_OBJECT));
    EXPECT_EQ(object.get_CircuitNode(), node);
}

// ---------------------------------------------------------------- saving

struct Root {
    // Objects are saved as records in instances, and they refer to each other by Ref. The circuit
    // field is the Ref where loading starts.
    Saves::DataInstances instances;
    Saves::Ref circuit;
    static void Describe(Reflection::TypeBuilder<Root>& type)
    {
        type.Name("LogicTest.Root", vorluneModule);
        type.Field("instances", &Root::instances);
        type.Field("circuit", &Root::circuit);
    }
};

class CircuitSave : public CircuitFixture {
protected:
    CircuitSave()
    {
        // The cache gets its record types from this list alone, so a node type newly saved in
        // these tests belongs here too.
        const Reflection::Type* records[] = {
            Reflection::TypeOf<Circuit::Data>(),  Reflection::TypeOf<State::Data>(),     Reflection::TypeOf<And::Data>(),
            Reflection::TypeOf<Nor::Data>(),      Reflection::TypeOf<Xor::Data>(),       Reflection::TypeOf<Or::Data>(),
            Reflection::TypeOf<Sum::Data>(),      Reflection::TypeOf<Not::Data>(),       Reflection::TypeOf<Amp::Data>(),
            Reflection::TypeOf<Delay::Data>(),    Reflection::TypeOf<Filter::Data>(),    Reflection::TypeOf<Pass::Data>(),
            Reflection::TypeOf<Switch::Data>(),   Reflection::TypeOf<Smooth::Data>(),    Reflection::TypeOf<Sequencer::Data>(),
            Reflection::TypeOf<Threshold::Data>(), Reflection::TypeOf<ProgressCue::Data>(),
            Reflection::TypeOf<BeatLevel::Data>(), Reflection::TypeOf<Recorder::Data>(),
            Reflection::TypeOf<Sweep::Data>(),    Reflection::TypeOf<WaitForEvent::Data>(),
            Reflection::TypeOf<Engine::CameraSweep::Data>(), Reflection::TypeOf<Engine::CameraSweepEvent::Data>()};
        cache.Initialize(records);
    }

    // The circuit through a binary save and back, restored into the same world.
    Circuit* RoundTrip(Circuit& saved)
    {
        Root root{Saves::DataInstances(&cache), {}};
        root.circuit = root.instances.SaveRef(&saved);
        VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
        const std::vector<uint8_t> bytes = serializer.SerializeToBinary(root);
        Saves::SaveAllowList allowed(cache);
        // Root is not among the cache's records, so it has to be allowed by name. The list must be
        // installed before the bytes are read.
        allowed.AllowRoot(Reflection::TypeOf<Root>());
        allowed.Install(serializer);
        // Held in a member and not a local, because the caller goes on using a raw pointer
        // obtained from these instances after this method returns.
        loaded = std::make_unique<Root>(serializer.DeserializeFromBinary<Root>(bytes));
        // The read instances have no cache or world of their own. Both are supplied here, before
        // Load turns the records into nodes.
        loaded->instances.UseCache(cache);
        loaded->instances.InitializeRead(world.get());
        return loaded->instances.Load<Circuit>(loaded->circuit);
    }

    Saves::DataModelCache cache;
    std::unique_ptr<Root> loaded;
};

TEST_F(CircuitSave, ValuesAndBothListsComeBackInOrderWithoutASend)
{
    State* a = circuit.State(0.25f);
    Recorder* r = AddRecorder();
    Nor* n = circuit.Nor();
    Xor* x = circuit.Xor();
    Switch* s = circuit.Switch(0.0f);
    // Moves the value away from the initial state, so that a restore which mixed up the two (0 and
    // 0.75) would show.
    s->SetState(0.75f);
    a->ConnectTo(r);
    n->ConnectTo(r);
    // The sources of r are now a, n, a. Rebuilding them by walking each node's destinations would
    // give a, a, n, so this order survives only if the source list is saved as well.
    a->ConnectTo(r);
    r->ConnectTo(x);
    n->ConnectTo(x);
    x->isDirty = true;
    // A value other than zero lets the load hook's note tell whether it ran before or after the
    // value was restored.
    r->SetState(0.5f);
    r->heard.clear();

    Circuit* back = RoundTrip(circuit);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), circuit.Count());
    EXPECT_EQ(back->Game(), world.get());
    for (size_t i = 0; i < circuit.Count(); ++i) {
        SCOPED_TRACE(i);
        const CircuitNode* before = circuit.NodeAt(i);
        const CircuitNode* after = back->NodeAt(i);
        // The nodes are new objects, so type names are compared here; the checks after the loop
        // pin down which node each connection leads to.
        EXPECT_EQ(after->TypeName(), before->TypeName());
        EXPECT_EQ(after->Value(), before->Value());
        EXPECT_EQ(after->Owner(), back);
        ASSERT_EQ(after->Sources().size(), before->Sources().size());
        ASSERT_EQ(after->Destinations().size(), before->Destinations().size());
        for (size_t k = 0; k < before->Sources().size(); ++k)
            EXPECT_EQ(after->Sources()[k]->TypeName(), before->Sources()[k]->TypeName());
    }
    auto* r2 = static_cast<Recorder*>(back->NodeAt(1));
    EXPECT_EQ(r2->Sources()[0], back->NodeAt(0));
    EXPECT_EQ(r2->Sources()[1], back->NodeAt(2));
    EXPECT_EQ(r2->Sources()[2], back->NodeAt(0));
    EXPECT_EQ(r2->Destinations()[0], back->NodeAt(3));
    EXPECT_TRUE(r2->heard.empty());
    // The type's hook ran before connections and value came back.
    EXPECT_EQ(r2->steps, (std::vector<std::string>{"hook sources=0 value=0.000000"}));
    EXPECT_TRUE(static_cast<Xor*>(back->NodeAt(3))->isDirty);
    EXPECT_EQ(static_cast<Switch*>(back->NodeAt(4))->initState, 0.0f);
    EXPECT_EQ(back->NodeAt(4)->Value(), 0.75f);
}

TEST_F(CircuitSave, TypeFieldsComeBack)
{
    Delay* delay = circuit.Delay(2.0f);
    Smooth* smooth = circuit.Smooth(0.0f, 0.1f, 0.2f);
    Sequencer* seq = circuit.Sequencer(30, 2, 0.0f, 1.0f, 5, 5);
    Filter* filter = circuit.Filter(0.3f, 0.6f);
    ProgressCue* cue = circuit.ProgressCue(0.0f);
    BeatLevel* beat = circuit.BeatLevel("junkyard");
    Threshold* threshold = circuit.Threshold(0.4f);
    Amp* amp = circuit.Amp(2.5f);
    Pass* pass = circuit.Pass(1.0f);
    State* source = circuit.State(0.0f);
    source->ConnectTo(delay);
    source->ConnectTo(smooth);
    // Setting the cue uses it up. The restored cue must still be used up, or it could count a
    // second time.
    cue->SetState(1.0f);
    source->SetState(1.0f); // delay pending from t, smooth heading for 1
    for (int i = 0; i < 10; ++i)
        circuit.Update();   // smooth rests at 1
    seq->Update();
    // Puts the save in the middle of the delay: 0.5 s of its 2 s have passed and 1.5 s remain.
    Advance(0.5);

    Circuit* back = RoundTrip(circuit);
    ASSERT_NE(back, nullptr);
    auto* q = static_cast<Sequencer*>(back->NodeAt(2));
    EXPECT_EQ(q->states, seq->states);
    EXPECT_EQ(q->frames, seq->frames);
    EXPECT_EQ(q->currentState, seq->currentState);
    EXPECT_EQ(q->maxFrames, 30);
    auto* d = static_cast<Delay*>(back->NodeAt(0));
    EXPECT_TRUE(d->IsPending());
    ASSERT_NE(d->Timeout(), nullptr);
    EXPECT_FLOAT_EQ(d->Timeout()->Period(), 2.0f);
    EXPECT_NEAR(d->Timeout()->TimeDifference(), 0.5, 1e-6);
    Recorder* after = back->Add(std::make_unique<Recorder>());
    d->ConnectTo(after);
    // The restored delay continues from 0.5 s: 1.4 s more makes 1.9, still too early, and the
    // further 0.2 s makes 2.1, past the period. A timer restarted by the load would stay silent in
    // both updates.
    Advance(1.4);
    back->Update();
    EXPECT_TRUE(after->heard.empty());
    Advance(0.2);
    back->Update();
    EXPECT_EQ(after->heard, (std::vector<float>{1.0f}));

    // A smooth at rest stays at rest: its target is its restored value.
    auto* s = static_cast<Smooth*>(back->NodeAt(1));
    EXPECT_EQ(s->Value(), 1.0f);
    EXPECT_EQ(s->target, 1.0f);
    EXPECT_EQ(s->speedOff, 0.2f);
    Recorder* lamp = back->Add(std::make_unique<Recorder>());
    // A smooth that still had some way to go would send a value in the next update, so silence
    // shows that it is at rest.
    s->ConnectTo(lamp);
    back->Update();
    EXPECT_TRUE(lamp->heard.empty());

    auto* f = static_cast<Filter*>(back->NodeAt(3));
    EXPECT_EQ(f->Input(), 0.3f);
    EXPECT_EQ(f->Output(), 0.6f);
    auto* c = static_cast<ProgressCue*>(back->NodeAt(4));
    EXPECT_FALSE(c->canBeUsed);
    EXPECT_EQ(c->system, world.get());
    EXPECT_EQ(c->Value(), 1.0f);
    auto* b = static_cast<BeatLevel*>(back->NodeAt(5));
    EXPECT_EQ(b->level, "junkyard");
    EXPECT_EQ(b->game, world.get());
    EXPECT_EQ(static_cast<Threshold*>(back->NodeAt(6))->threshold, 0.4f);
    EXPECT_EQ(static_cast<Amp*>(back->NodeAt(7))->f, 2.5f);
    EXPECT_EQ(static_cast<Pass*>(back->NodeAt(8))->initState, 1.0f);
    (void)filter, (void)beat, (void)threshold, (void)amp, (void)pass;
}

TEST_F(CircuitSave, AConnectionToAMissingNodeFailsAsCorrupted)
{
    State* a = circuit.State(0.0f);
    State* b = circuit.State(0.0f);
    a->ConnectTo(b);
    Root root{Saves::DataInstances(&cache), {}};
    root.circuit = root.instances.SaveRef(&circuit);
    // The circuit takes the first record and its nodes follow, so index 1 is a. The cast checks
    // this.
    auto* record = dynamic_cast<State::Data*>(root.instances.data[1].get());
    ASSERT_NE(record, nullptr);
    // Only the circuit and two nodes were saved, so 42 names nothing. The change is made to the
    // records in memory and loaded from there, with no binary in between.
    record->destinations = {Saves::Ref{42}};
    root.instances.InitializeRead(world.get());
    Lines lines;
    EXPECT_THROW(root.instances.Load<Circuit>(root.circuit), Engine::EngineException);
}

// A sweep that fires an event on its way, and the node that waits for that event: both come back
// through the one restored sweep and event, the waiting node listens to the restored event only,
// and playing the restored sweep wakes it.
TEST_F(CircuitSave, SweepAndWaitForEventComeBackThroughTheirSweepAndEvent)
{
    Engine::CameraSweepEvent event;
    State* in = circuit.State(0.0f);
    Sweep* sweep = circuit.Sweep(Engine::CameraSweepFlag::CONTROLS_DISABLED);
    // The notification lands on the second of the sweep's two points, which is where the restored
    // event is looked for.
    sweep->CameraSweep()->SweepTo(Framework::Vector2(50, 50), 1.0f).SweepNotify(&event, 1.0f);
    in->ConnectTo(sweep);
    WaitForEvent* wait = circuit.WaitForEvent(&event);
    Recorder* woken = AddRecorder();
    wait->ConnectTo(woken);

    Circuit* back = RoundTrip(circuit);
    ASSERT_NE(back, nullptr);
    auto* sweepBack = static_cast<Sweep*>(back->NodeAt(1));
    auto* waitBack = static_cast<WaitForEvent*>(back->NodeAt(2));
    auto* wokenBack = static_cast<Recorder*>(back->NodeAt(3));
    EXPECT_EQ(sweepBack->game, world.get());
    EXPECT_EQ(waitBack->game, world.get());
    ASSERT_NE(sweepBack->CameraSweep(), nullptr);
    // A new sweep object is required: sharing the old one would let play in the restored circuit
    // change the saved one.
    EXPECT_NE(sweepBack->CameraSweep(), sweep->CameraSweep());
    EXPECT_EQ(sweepBack->CameraSweep()->flags, 2);
    ASSERT_EQ(sweepBack->CameraSweep()->Points().size(), 2u);
    Engine::CameraSweepEvent* eventBack = waitBack->SweepEvent();
    ASSERT_NE(eventBack, nullptr);
    EXPECT_NE(eventBack, &event);
    // The sweep and the waiting node refer to one saved event, so loading must build it once and
    // give both the same pointer. Two copies would leave the node waiting for an event that no
    // sweep fires.
    EXPECT_EQ(sweepBack->CameraSweep()->Points()[1].sweepEvent, eventBack) << "one event for the sweep and the node";

    event.Notify();
    EXPECT_TRUE(wokenBack->heard.empty()) << "the saved game's event is not the restored one's";

    TestSupport::CameraTestHost host;
    Engine::Camera camera(host);
    camera.SetFrustum({0, 0, 640, 360});
    TestSupport::FollowedObject followed;
    camera.SetFollowed(&followed);
    world->camera = &camera;
    // Starts the restored sweep by a signal through the restored connection, so that is tested
    // too. The camera has to be in the world by then.
    static_cast<State*>(back->NodeAt(0))->SetState(1.0f);
    EXPECT_TRUE(sweepBack->IsSweeping());
    EXPECT_EQ(camera.sweep.flags, 2);
    // Skips to the end of a leg and lets the camera act on it, until the event has fired. The
    // limit of 8 ends the loop even if neither other condition does.
    for (int leg = 0; leg < 8 && wokenBack->heard.empty() && camera.sweep.IsSweeping(); ++leg) {
        camera.sweep.FastForward();
        camera.sweep.Upadate();
    }
    EXPECT_EQ(wokenBack->heard, (std::vector<float>{1.0f})) << "the restored sweep fires the restored event";
    // The camera is local to this test while the world belongs to the fixture and outlives it, so
    // the pointer must not stay behind.
    world->camera = nullptr;
}

// A record that names no sweep, or a sweep where an event belongs, fails as a corrupted save.
TEST_F(CircuitSave, ASweepNodeWithoutItsSweepFailsAsCorrupted)
{
    Engine::CameraSweepEvent event;
    circuit.Sweep();
    circuit.WaitForEvent(&event);
    // Each round saves the same circuit into new records and spoils one reference, so the two
    // faults never mix.
    for (const bool noSweep : {true, false}) {
        SCOPED_TRACE(noSweep ? "no sweep" : "a sweep for the event");
        Root root{Saves::DataInstances(&cache), {}};
        root.circuit = root.instances.SaveRef(&circuit);
        Sweep::Data* sweepRecord = nullptr;
        WaitForEvent::Data* waitRecord = nullptr;
        // Looks the records up by type and not by index, as the sweep and the event add records of
        // their own among the nodes.
        for (const auto& record : root.instances.data) {
            if (auto* found = dynamic_cast<Sweep::Data*>(record.get()))
                sweepRecord = found;
            if (auto* found = dynamic_cast<WaitForEvent::Data*>(record.get()))
                waitRecord = found;
        }
        ASSERT_NE(sweepRecord, nullptr);
        ASSERT_NE(waitRecord, nullptr);
        // The first fault is a reference to nothing. The second names a record that exists but has
        // the wrong type, so checking that the target is present would not catch it.
        if (noSweep)
            sweepRecord->cameraSweep = Saves::Ref::INVALID();
        else
            waitRecord->sweepEvent = sweepRecord->cameraSweep;
        root.instances.InitializeRead(world.get());
        try {
            root.instances.Load<Circuit>(root.circuit);
            ADD_FAILURE() << "loaded";
        } catch (const Engine::EngineException& e) {
            EXPECT_NE(std::string(e.what()).find("Corrupted save"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace LogicTesting
