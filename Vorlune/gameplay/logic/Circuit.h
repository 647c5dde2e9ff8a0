#pragma once
// A level's signal circuit: devices own nodes holding one float each, connected into a graph
// that passes values on. The circuit makes every node, keeps them in creation order and
// updates each once per game step.
#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "engine/camera/CameraSweepFlag.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
class CameraSweep;
class CameraSweepEvent;
class IEngineTime;
} // namespace Zividuz::Engine

namespace Zividuz::Gameplay::Logic {

class Circuit;

namespace Nodes {
class State;
class Switch;
class Filter;
class ProgressCue;
class Amp;
class Xor;
class Or;
class Sum;
class Nor;
class And;
class Not;
class Threshold;
class BeatLevel;
class Delay;
class Sweep;
class WaitForEvent;
class Pass;
class Sequencer;
class Smooth;
namespace Compounds {
class SRLatch;
class WindowTest;
} // namespace Compounds
} // namespace Nodes

class CircuitNode {
public:
    static constexpr float onThreshold = 0.02f;
    static constexpr float invRange = 1.0204081f;
    // Nested sends beyond this stop: only a connection loop of immediate nodes gets there.
    static constexpr int32_t maxSendDepth = 1000;

    CircuitNode() = default;
    CircuitNode(const CircuitNode&) = delete;
    CircuitNode& operator=(const CircuitNode&) = delete;
    virtual ~CircuitNode() = default;

    float Value() const { return value; }
    bool IsOn() const { return value > onThreshold; }
    // 0 at the threshold, 1 at value 1, negative below; not clamped.
    float ValueRatio() const { return (value - onThreshold) * invRange; }

    // Appends to both lists and returns the destination; sends nothing, checks no duplicate.
    CircuitNode* ConnectTo(CircuitNode* newDest, int32_t line = -1);

    virtual void ReceiveSignal(CircuitNode& source) = 0;
    virtual void SetState(float newValue);
    virtual void Update() = 0;
    // The node's class name as scripts and messages show it ("Switch").
    virtual std::string_view TypeName() const = 0;

    void SendUpdatedValue();

    const std::vector<CircuitNode*>& Sources() const { return sources; }
    const std::vector<CircuitNode*>& Destinations() const { return destinations; }
    // The circuit that owns the node; none until it joins one.
    Circuit* Owner() const { return owner; }

    static void Describe(Reflection::TypeBuilder<CircuitNode>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.CircuitNode", vorluneModule);
    }

    // The common save record of every node type: connections by instance index, and the value.
    // A type's own record derives from it and adds its fields through the two hooks.
    template <class T>
    struct CircuitNodeData : Saves::DataModel<T> {
        Saves::RefList sources;
        Saves::RefList destinations;
        float value = 0.0f;

        void OnSave(Saves::DataInstances& instances, T& node) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* game, T& node) override;
        virtual void OnSaveNode(Saves::DataInstances& instances, T& node) { (void)instances, (void)node; }
        virtual void OnLoadNode(Saves::DataInstances& instances, Saves::World* game, T& node)
        {
            (void)instances, (void)game, (void)node;
        }

        template <class D>
        static void DescribeCommon(Reflection::TypeBuilder<D>& type, const std::string& name)
        {
            type.Name(name, vorluneModule).template Base<Saves::DataModel<>>();
            type.Field("sources", static_cast<Saves::RefList D::*>(&CircuitNodeData::sources));
            type.Field("destinations", static_cast<Saves::RefList D::*>(&CircuitNodeData::destinations));
            type.Field("value", static_cast<float D::*>(&CircuitNodeData::value));
        }
    };

protected:
    // Nodes that read the game (level, camera, music state, clock) reach it through here.
    Engine::GameSystem* Game() const;

    std::vector<CircuitNode*> sources;
    std::vector<CircuitNode*> destinations;
    float value = 0.0f;

private:
    friend class Circuit;
    static void RestoreConnections(Saves::DataInstances& instances, const Saves::RefList& refs,
                                   std::vector<CircuitNode*>& into, std::string_view typeName);

    Circuit* owner = nullptr;
};

class Circuit {
public:
    static constexpr size_t initialCapacity = 100;

    Circuit();
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;
    ~Circuit();

    // Both store the game; the second is used for a level restored from a save.
    void Initialize(Engine::GameSystem* game);
    void InitializeForLoad(Engine::GameSystem* game);
    Engine::GameSystem* Game() const { return game; }
    // The engine's game clock, which delays run on; none without a game.
    const Engine::IEngineTime* Clock() const;

    Nodes::State* State(float initState);
    Nodes::State* State(bool initState) { return State(initState ? 1.0f : 0.0f); }
    Nodes::Switch* Switch(float initState);
    Nodes::Switch* Switch(bool initState) { return Switch(initState ? 1.0f : 0.0f); }
    Nodes::Filter* Filter(float initInputState, float initOutputState);
    Nodes::ProgressCue* ProgressCue(float initState);
    Nodes::Amp* Amp(float f);
    Nodes::Xor* Xor();
    Nodes::Or* Or();
    Nodes::Sum* Sum();
    Nodes::Nor* Nor();
    Nodes::And* And();
    Nodes::Not* Not();
    Nodes::Threshold* Threshold(float threshold);
    Nodes::BeatLevel* BeatLevel(const std::string& level);
    Nodes::Delay* Delay(float time);
    // A sweep of its own with the default flags, with the given flags, or the given sweep
    // (borrowed: its owner keeps it alive as long as the node).
    Nodes::Sweep* Sweep();
    Nodes::Sweep* Sweep(Engine::CameraSweepFlag flags);
    Nodes::Sweep* Sweep(Engine::CameraSweep* sweep);
    Nodes::WaitForEvent* WaitForEvent(Engine::CameraSweepEvent* marker);
    Nodes::Pass* Pass(float initState);
    Nodes::Sequencer* Sequencer(int32_t maxFrames, int32_t maxStates, float s1, float s2, float s3, float s4);
    Nodes::Smooth* Smooth(float initValue, float speedOn, float speedOff);
    // Compounds are not nodes: the circuit keeps them for its life; their inner nodes join it.
    Nodes::Compounds::SRLatch* SRLatch(float initValue);
    Nodes::Compounds::WindowTest* WindowTest(float a, float b);
    // An event for a sweep step and the nodes waiting for it, kept as long as the circuit.
    Engine::CameraSweepEvent* SweepEvent();

    // A node made elsewhere joins the circuit, which owns it from now on.
    template <class T>
    T* Add(std::unique_ptr<T> node)
    {
        T* added = node.get();
        Append(std::unique_ptr<CircuitNode>(std::move(node)));
        return added;
    }

    void Update();

    size_t Count() const { return allNodes.size(); }
    CircuitNode* NodeAt(size_t index) const { return allNodes[index].get(); }

    // Reports a propagation stopped by the send bound (through the host's script-error list
    // when the circuit has a game).
    static void ReportLoop(const Circuit* circuit, std::string_view typeName);

    struct Data : Saves::DataModel<Circuit> {
        Saves::RefList allNodes;

        void OnSave(Saves::DataInstances& instances, Circuit& circuit) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* game, Circuit& circuit) override;

        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("Zividuz.Gameplay.Logic.Circuit+Data", vorluneModule).Base<Saves::DataModel<>>();
            type.Field("allNodes", &Data::allNodes);
        }
    };

    static void Describe(Reflection::TypeBuilder<Circuit>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.Circuit", vorluneModule);
    }

private:
    template <class T>
    T* Make(std::unique_ptr<T> node)
    {
        return Add(std::move(node));
    }
    void Append(std::unique_ptr<CircuitNode> node);

    std::vector<std::unique_ptr<CircuitNode>> allNodes;
    std::vector<std::unique_ptr<Nodes::Compounds::SRLatch>> latches;
    std::vector<std::unique_ptr<Nodes::Compounds::WindowTest>> windows;
    std::vector<std::unique_ptr<Engine::CameraSweepEvent>> sweepEvents;
    Engine::GameSystem* game = nullptr;
};

template <class T>
void CircuitNode::CircuitNodeData<T>::OnSave(Saves::DataInstances& instances, T& node)
{
    const CircuitNode& base = node;
    sources.clear();
    destinations.clear();
    for (CircuitNode* source : base.sources)
        sources.push_back(instances.SaveRef(source));
    for (CircuitNode* destination : base.destinations)
        destinations.push_back(instances.SaveRef(destination));
    value = base.value;
    OnSaveNode(instances, node);
}

template <class T>
void CircuitNode::CircuitNodeData<T>::OnLoad(Saves::DataInstances& instances, Saves::World* game, T& node)
{
    OnLoadNode(instances, game, node);
    CircuitNode& base = node;
    RestoreConnections(instances, sources, base.sources, base.TypeName());
    RestoreConnections(instances, destinations, base.destinations, base.TypeName());
    base.value = value;
}

// Every record class of the circuit and its nodes into the table of saved types.
void RegisterSavedTypes();

} // namespace Zividuz::Gameplay::Logic
