/*
 * Defines the signal-driven nodes of a circuit. The concrete types pair a class derived from
 * CircuitNode with a nested Data record for saves. A signal enters through ReceiveSignal, may
 * change the inherited value, and leaves through SendUpdatedValue; types with an empty Update do
 * no per-step work. On save, OnSaveNode copies a node's own settings into its record; on load,
 * OnLoadNode writes them back, and there several types also get their game pointer. The Describe
 * functions give reflection the names and fields. The gates share one dirty-flag scheme in Gate,
 * with GateData as the base of their records.
 */
#pragma once
// The node types levels build their device logic from. Immediate types react inside
// ReceiveSignal; deferred ones (the gates and the timed types) act in the circuit's Update.
#include "gameplay/logic/Circuit.h"

#include "saves/CopiedData.h"

#include "engine/camera/CameraSweep.h"
#include "engine/camera/CameraSweepEvent.h"
#include "engine/time/TimeTracker.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Zividuz::Gameplay::Logic::Nodes {

// T must be the enclosing class's own name, since it is both turned into text and used as the
// TypeBuilder argument. VORLUNE_NODE_NAME(Amp) makes TypeName return "Amp" and joins the adjacent
// literals into "Zividuz.Gameplay.Logic.Nodes.Amp". The returned string_view points at a literal,
// so it stays valid for the whole run.
#define VORLUNE_NODE_NAME(T)                                                                                           \
    std::string_view TypeName() const override { return #T; }                                                        \
    static void Describe(Reflection::TypeBuilder<T>& type)                                                           \
    {                                                                                                                  \
        type.Name("Zividuz.Gameplay.Logic.Nodes." #T, vorluneModule).Base<CircuitNode>();                           \
    }

class State : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override {}
    VORLUNE_NODE_NAME(State)
    struct Data : CircuitNodeData<State> {
        // The record adds no fields of its own, so DescribeCommon is the whole description. The +
        // in the name marks a type nested in State.
        static void Describe(Reflection::TypeBuilder<Data>& type) { DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.State+Data"); }
    };
};

class Not : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Not)
    struct Data : CircuitNodeData<Not> {
        static void Describe(Reflection::TypeBuilder<Data>& type) { DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Not+Data"); }
    };

private:
    friend class Compounds::WindowTest;
};

class Amp : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Amp)
    float f = 1.0f;
    struct Data : CircuitNodeData<Amp> {
        // The default differs from the node's 1. OnLoadNode copies this field without a check, so
        // a record that was never filled gives the node 0.
        float f = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Amp& node) override { f = node.f; }
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Amp& node) override { node.f = f; }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Amp+Data");
            type.Field("f", &Data::f);
        }
    };
};

class Threshold : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Threshold)
    float threshold = 0.0f;
    struct Data : CircuitNodeData<Threshold> {
        float threshold = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Threshold& node) override { threshold = node.threshold; }
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Threshold& node) override { node.threshold = threshold; }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Threshold+Data");
            // Copying and describing are separate steps: a new setting needs a line in OnSaveNode,
            // one in OnLoadNode and one here, or reflection does not know the field.
            type.Field("threshold", &Data::threshold);
        }
    };
};

// Passes values only while it still holds its initial one: it locks after its first change.
class Switch : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    // Overridden along with ReceiveSignal, so a value set directly also goes to this type's own
    // version and not to the base's.
    void SetState(float newValue) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Switch)
    float initState = 0.0f;
    struct Data : CircuitNodeData<Switch> {
        float initState = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Switch& node) override { initState = node.initState; }
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Switch& node) override
        {
            node.initState = initState;
            // Assigned directly and not through SetState, so restoring sends no signal and is not
            // handled as a change of value.
            node.value = initState;
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Switch+Data");
            type.Field("initState", &Data::initState);
        }
    };
};

// Passes only values exactly equal to its initial one.
class Pass : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void SetState(float newValue) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Pass)
    float initState = 0.0f;
    struct Data : CircuitNodeData<Pass> {
        float initState = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Pass& node) override { initState = node.initState; }
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Pass& node) override
        {
            node.initState = initState;
            // The value starts out equal to initState, the one value this type lets through.
            // Writing the member keeps SetState out of the load.
            node.value = initState;
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Pass+Data");
            type.Field("initState", &Data::initState);
        }
    };
};

// Keeps its input apart from its output (the value); only the owner moves one to the other.
class Filter : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void SetState(float newValue) override;
    void Update() override {}
    VORLUNE_NODE_NAME(Filter)

    float Input() const { return input; }
    // Only stores the number: the output keeps its value and nothing is sent.
    void SetInput(float newInput) { input = newInput; }
    float Output() const { return value; }
    // Sends only when the output changes.
    void SetOutput(float newOutput);
    // Strictly greater, so an input exactly at onThreshold counts as off. This reads the input,
    // not the output, and the two can disagree until the owner has moved one to the other.
    bool IsInputOn() const { return input > onThreshold; }
    // Sends the current output even when it has not changed, which SetOutput does not do.
    void ForceSendUpdate() { SendUpdatedValue(); }

    struct Data : CircuitNodeData<Filter> {
        float inputValue = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Filter& node) override { inputValue = node.input; }
        // Written straight to the member, so IsInputOn answers after a load as it did at the save,
        // and no signal goes out.
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Filter& node) override { node.input = inputValue; }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Filter+Data");
            type.Field("inputValue", &Data::inputValue);
        }
    };

private:
    float input = 0.0f;
};

// The first change of its value restarts the music state's progress cue; later ones only pass.
class ProgressCue : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void SetState(float newValue) override;
    void Update() override {}
    VORLUNE_NODE_NAME(ProgressCue)
    void TestCue(float newValue);

    // Saved with the node: a load writes the stored flag over this default, so loading does not by
    // itself make a spent cue usable again.
    bool canBeUsed = true;
    // Borrowed and not part of the record. It is null on a fresh node, and OnLoadNode points it at
    // the world being loaded.
    Engine::GameSystem* system = nullptr;
    float initState = 0.0f;

    struct Data : CircuitNodeData<ProgressCue> {
        // False here although the node starts with true. The copy on load is unconditional, so a
        // record that was never filled leaves the node with false.
        bool canBeUsed = false;
        float initState = 0.0f;
        void OnSaveNode(Saves::DataInstances&, ProgressCue& node) override
        {
            canBeUsed = node.canBeUsed;
            initState = node.initState;
        }
        void OnLoadNode(Saves::DataInstances&, Saves::World* game, ProgressCue& node) override
        {
            node.system = game;
            node.initState = initState;
            // Writing the value directly bypasses this type's SetState, so putting the initial
            // value back cannot count as the first change and set off the cue.
            node.value = initState;
            node.canBeUsed = canBeUsed;
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.ProgressCue+Data");
            type.Field("canBeUsed", &Data::canBeUsed);
            type.Field("initState", &Data::initState);
        }
    };
};

// Each on signal ends the level toward `level`; its own value never changes.
class BeatLevel : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override {}
    VORLUNE_NODE_NAME(BeatLevel)

    Engine::GameSystem* game = nullptr;
    std::string level;

    struct Data : CircuitNodeData<BeatLevel> {
        std::string level;
        void OnSaveNode(Saves::DataInstances&, BeatLevel& node) override { level = node.level; }
        void OnLoadNode(Saves::DataInstances&, Saves::World* game, BeatLevel& node) override
        {
            // The game comes from the load and not from the record, because an address from one
            // run means nothing in the next.
            node.game = game;
            node.level = level;
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.BeatLevel+Data");
            type.Field("level", &Data::level);
        }
    };
};

// Plays its sweep on the camera while its input is on.
class Sweep : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override;
    VORLUNE_NODE_NAME(Sweep)

    Engine::CameraSweep* CameraSweep() const { return sweep; }
    bool IsSweeping() const { return isSweeping; }

    Engine::GameSystem* game = nullptr;

    struct Data : CircuitNodeData<Sweep> {
        // Holds a reference, since a pointer cannot be saved. DataInstances translates between the
        // two, with SaveRef on the way out and Load on the way in, which is why both hooks below
        // name their instances parameter.
        Saves::Ref cameraSweep;
        void OnSaveNode(Saves::DataInstances& instances, Sweep& node) override;
        void OnLoadNode(Saves::DataInstances& instances, Saves::World* game, Sweep& node) override;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Sweep+Data");
            type.Field("cameraSweep", &Data::cameraSweep);
        }
    };

private:
    // Lets the circuit reach the private sweep members below; other code gets no setter for them,
    // only CameraSweep() and IsSweeping().
    friend class Logic::Circuit;
    // Owns nothing by itself: it can point at the sweep in ownSweep or at one handed in. Never
    // delete through it, and clear or replace it before the object that owns the sweep goes away.
    Engine::CameraSweep* sweep = nullptr;
    // The sweep the node made for itself; a sweep handed in stays its owner's.
    std::unique_ptr<Engine::CameraSweep> ownSweep;
    // Not a field of the record, which adds only the sweep's reference to the common data.
    bool isSweeping = false;
};

// Sends 1 when its camera-sweep event fires.
class WaitForEvent : public CircuitNode {
public:
    WaitForEvent() = default;
    ~WaitForEvent() override;
    // Incoming signals are ignored: this node is a source, driven by its event through OnNotify.
    void ReceiveSignal(CircuitNode&) override {}
    void Update() override {}
    VORLUNE_NODE_NAME(WaitForEvent)

    void Initialize(Engine::GameSystem* newGame, Engine::CameraSweepEvent* marker);
    void OnNotify();
    Engine::CameraSweepEvent* SweepEvent() const { return sweepEvent; }

    Engine::GameSystem* game = nullptr;

    struct Data : CircuitNodeData<WaitForEvent> {
        Saves::Ref sweepEvent;
        void OnSaveNode(Saves::DataInstances& instances, WaitForEvent& node) override;
        void OnLoadNode(Saves::DataInstances& instances, Saves::World* game, WaitForEvent& node) override;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.WaitForEvent+Data");
            type.Field("sweepEvent", &Data::sweepEvent);
        }
    };

private:
    // A plain pointer that does not keep the event alive; the shared cell below covers only the
    // opposite case, where the node goes first.
    Engine::CameraSweepEvent* sweepEvent = nullptr;
    // The event's handler reaches the node through this cell, which the node empties when it
    // goes: an event that outlives the node then calls nothing.
    std::shared_ptr<WaitForEvent*> self;
};

// Outputs the last value received once no signal has come for `time` seconds.
class Delay : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override;
    VORLUNE_NODE_NAME(Delay)

    void Initialize(const Engine::IEngineTime& clock, float newTime);
    bool IsPending() const { return isPending; }
    // Null while there is no timer. Otherwise it points into the optional, so it goes stale when
    // the optional is reset or the node is destroyed; read it and let it go.
    const Engine::TimeTracker* Timeout() const { return timeout ? &*timeout : nullptr; }

    struct Data : CircuitNodeData<Delay> {
        // Timer, flag and value are saved together, so a delay caught in the middle of its wait
        // can carry on after a load with the value it was holding.
        Saves::CopiedData::TimeTracker timeout;
        bool isPending = false;
        float pendingValue = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Delay& node) override;
        void OnLoadNode(Saves::DataInstances&, Saves::World* game, Delay& node) override;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Delay+Data");
            type.Field("timeout", &Data::timeout);
            type.Field("isPending", &Data::isPending);
            type.Field("pendingValue", &Data::pendingValue);
        }
    };

private:
    // Optional because a default-constructed node has no clock yet; the clock and the duration
    // arrive together in Initialize.
    std::optional<Engine::TimeTracker> timeout;
    float pendingValue = 0.0f;
    float time = 0.0f;
    bool isPending = false;
};

// Moves its value toward the last received one by a fixed amount per step.
class Smooth : public CircuitNode {
public:
    void ReceiveSignal(CircuitNode& source) override;
    void Update() override;
    VORLUNE_NODE_NAME(Smooth)

    float speedOn = 0.0f, speedOff = 0.0f, target = 0.0f;

    struct Data : CircuitNodeData<Smooth> {
        // The target is left out of the record on purpose of the load order: OnLoad derives it
        // from the restored value.
        float speedOn = 0.0f, speedOff = 0.0f;
        void OnSaveNode(Saves::DataInstances&, Smooth& node) override
        {
            speedOn = node.speedOn;
            speedOff = node.speedOff;
        }
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Smooth& node) override
        {
            node.speedOn = speedOn;
            node.speedOff = speedOff;
        }
        // Overrides OnLoad and not just OnLoadNode, because the target depends on the node's
        // value, which is sure to be in place only once the base's whole OnLoad has returned.
        void OnLoad(Saves::DataInstances& instances, Saves::World* game, Smooth& node) override
        {
            // Must come first. A lamp saved at 0.7 has its value back at 0.7 after this call, and
            // the target then becomes 0.7 too, leaving nothing to move toward. Read earlier, the
            // target would be the fresh node's value.
            CircuitNodeData<Smooth>::OnLoad(instances, game, node);
            // Rests where it was saved: a target of 0 would fade a lit lamp out after every load.
            node.target = node.value;
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Smooth+Data");
            type.Field("speedOn", &Data::speedOn);
            type.Field("speedOff", &Data::speedOff);
        }
    };
};

// Sends the next of up to four values every `maxFrames` steps, cycling.
class Sequencer : public CircuitNode {
public:
    // The vector of states does not enforce this limit, so code that fills it has to keep to it.
    static constexpr int32_t maxStateCount = 4;
    // Input is ignored: Update alone drives the cycle.
    void ReceiveSignal(CircuitNode&) override {}
    void Update() override;
    VORLUNE_NODE_NAME(Sequencer)

    int32_t currentState = 0, maxFrames = 0, frames = 0;
    std::vector<float> states;

    struct Data : CircuitNodeData<Sequencer> {
        std::vector<float> states;
        // The counters are saved beside the settings, so a load resumes at the same point of the
        // cycle and not at the first state.
        int32_t maxFrames = 0, frames = 0, currentState = 0;
        void OnSaveNode(Saves::DataInstances&, Sequencer& node) override;
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Sequencer& node) override;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            DescribeCommon(type, "Zividuz.Gameplay.Logic.Nodes.Sequencer+Data");
            type.Field("states", &Data::states);
            type.Field("maxFrames", &Data::maxFrames);
            type.Field("frames", &Data::frames);
            type.Field("currentState", &Data::currentState);
        }
    };
};

// The deferred gates: a signal marks them dirty and they recompute from all their sources in
// their next Update, sending even when the value is unchanged.
class Gate : public CircuitNode {
public:
    // Neither the sender nor its value is read. Several signals in one step therefore cost one
    // recompute, and gates wired in a loop cannot recurse into each other, since receiving only
    // sets a flag.
    void ReceiveSignal(CircuitNode&) override { isDirty = true; }
    void Update() override;
    // A new gate starts clean and waits for its first signal before it computes anything.
    bool isDirty = false;

protected:
    // The one part a concrete gate has to supply. It is const, so it returns the result and leaves
    // storing and sending to Update. By the rules given for each gate below, sources of 0.5 and
    // 0.8 make And 0.4, Or 0.8, Sum 1.3 and Nor 0.2.
    virtual float Compute() const = 0;
    // The largest of 0 and every source's value.
    float LargestAgainstZero() const;
};

// The common record of the gates. Saving the flag keeps a signal that arrived just before the
// save: the gate is still dirty after the load and recomputes in its next Update.
template <class T>
struct GateData : CircuitNode::CircuitNodeData<T> {
    bool isDirty = false;
    void OnSaveNode(Saves::DataInstances&, T& node) override { isDirty = node.isDirty; }
    void OnLoadNode(Saves::DataInstances&, Saves::World*, T& node) override { node.isDirty = isDirty; }
    template <class D>
    static void DescribeGate(Reflection::TypeBuilder<D>& type, const std::string& name)
    {
        // Qualified because plain lookup inside a template does not search a base class that
        // depends on T.
        CircuitNode::CircuitNodeData<T>::DescribeCommon(type, name);
        // The flag is a member of this base, while the builder is typed on the concrete record D.
        // The cast turns the base's member pointer into one of D, which is valid because D derives
        // from GateData<T>.
        type.Field("isDirty", static_cast<bool D::*>(&GateData::isDirty));
    }
};

// Generates a whole gate class, its record included, but only declares Compute, so each use needs
// a matching definition of T::Compute. The reflected base is CircuitNode although the C++ base is
// Gate. The class closes with its own semicolon, so uses of the macro take none.
#define VORLUNE_GATE(T)                                                                                                \
    class T : public Gate {                                                                                            \
    public:                                                                                                            \
        std::string_view TypeName() const override { return #T; }                                                    \
        static void Describe(Reflection::TypeBuilder<T>& type)                                                       \
        {                                                                                                              \
            type.Name("Zividuz.Gameplay.Logic.Nodes." #T, vorluneModule).Base<CircuitNode>();                       \
        }                                                                                                              \
        struct Data : GateData<T> {                                                                                    \
            static void Describe(Reflection::TypeBuilder<Data>& type)                                                \
            {                                                                                                          \
                DescribeGate(type, "Zividuz.Gameplay.Logic.Nodes." #T "+Data");                                     \
            }                                                                                                          \
        };                                                                                                             \
                                                                                                                       \
    protected:                                                                                                         \
        float Compute() const override;                                                                               \
    };

// Product of every source (1 with none).
VORLUNE_GATE(And)
// The largest of 0 and every source.
VORLUNE_GATE(Or)
// Sum of every source (0 with none).
VORLUNE_GATE(Sum)
// 1 when an odd number of sources is on, counting from the second source on.
VORLUNE_GATE(Xor)

// 1 − the largest of 0 and every source.
class Nor : public Gate {
public:
    // Written out by hand and not through VORLUNE_GATE, because the macro leaves no place for an
    // extra member such as FeedValue. Changes to the macro's pattern have to be repeated here.
    std::string_view TypeName() const override { return "Nor"; }
    // Sets and sends at once (the latch's start).
    void FeedValue(float newValue)
    {
        // Set before sending, since SendUpdatedValue takes no argument and works from the node's
        // state. The dirty flag is left alone: a recompute already pending still runs in the next
        // Update and can replace the fed value.
        value = newValue;
        SendUpdatedValue();
    }
    static void Describe(Reflection::TypeBuilder<Nor>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.Nodes.Nor", vorluneModule).Base<CircuitNode>();
    }
    struct Data : GateData<Nor> {
        static void Describe(Reflection::TypeBuilder<Data>& type) { DescribeGate(type, "Zividuz.Gameplay.Logic.Nodes.Nor+Data"); }
    };

protected:
    // With sources 0.3 and −2 the largest is 0.3 and the result 0.7. When all sources are
    // negative, or there are none, 0 is the largest and the result is 1.
    float Compute() const override;
};

#undef VORLUNE_GATE
#undef VORLUNE_NODE_NAME

} // namespace Zividuz::Gameplay::Logic::Nodes
