/*
 * Builds and runs a level's signal graph. The node factories fill in a node and hand it to Append,
 * which takes ownership and sets the owner; ConnectTo then wires nodes by raw pointer. A send
 * calls ReceiveSignal on the destinations at once, nesting on the call stack, while Update walks
 * the nodes in creation order so that deferred ones can act. Two file-level variables, shared by
 * all circuits, bound that nesting. Initialize has to come before the factories that read the game
 * or its clock.
 */
#include "gameplay/logic/Circuit.h"

#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"

#include "engine/errors/ArgumentException.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/output/Out.h"

#include <algorithm>

namespace Zividuz::Gameplay::Logic {

namespace {

// Main thread only, like every circuit: how deep sends are nested right now, and whether a
// propagation is being unwound after it went too deep.
int32_t sendDepth = 0;
// Set when the depth bound is hit and cleared when the outermost send returns, so the send loops
// still on the stack stop instead of trying their remaining destinations, each of which could run
// down the loop again.
bool unwinding = false;

} // namespace

// ---------------------------------------------------------------- node

CircuitNode* CircuitNode::ConnectTo(CircuitNode* newDest, int32_t line)
{
    (void)line;
    // A null destination is reported, not thrown, so code that chains on the result must expect
    // null.
    if (newDest == nullptr) {
        Engine::Out::Error("Can't connect a NULL node to " + std::string(TypeName()));
        return nullptr;
    }
    // Both ends record the link: sends walk the destinations, gates read the sources. Connecting a
    // pair twice delivers each signal twice and makes Sum add the value twice. The order of calls
    // counts as well, since Xor skips its first source.
    newDest->sources.push_back(this);
    destinations.push_back(newDest);
    return newDest;
}

void CircuitNode::SetState(float newValue)
{
    // Sends even when the value is unchanged; node types that must hold back or redirect a value
    // override this.
    value = newValue;
    SendUpdatedValue();
}

void CircuitNode::SendUpdatedValue()
{
    // Nodes store their value before they send, so a send dropped here leaves the new value in the
    // node while its destinations keep what they had.
    if (unwinding)
        return;
    // sendDepth counts the sends already running: 1000 nested sends go through and the 1001st is
    // refused.
    if (sendDepth >= maxSendDepth) {
        // Only a loop of immediate nodes nests this deep; the rest of this propagation is
        // dropped so a bad level script cannot overflow the stack.
        unwinding = true;
        Circuit::ReportLoop(owner, TypeName());
        return;
    }
    ++sendDepth;
    // Indexing up to a fixed count stays valid if a destination connects another node to this one
    // during the loop and the vector reallocates. The newcomer first hears the next send.
    const size_t count = destinations.size();
    for (size_t i = 0; i < count && !unwinding; ++i)
        destinations[i]->ReceiveSignal(*this);
    if (--sendDepth == 0)
        unwinding = false;
}

// Null before the node joins a circuit as well as when the circuit has no game, so callers must
// check.
Engine::GameSystem* CircuitNode::Game() const { return owner ? owner->Game() : nullptr; }

// Turns saved indexes back into pointers in their saved order, which keeps the source order Xor
// depends on. A missing node ends the load here, so no null gets into a list that sends and gates
// follow without checking.
void CircuitNode::RestoreConnections(Saves::DataInstances& instances, const Saves::RefList& refs,
                                     std::vector<CircuitNode*>& into, std::string_view typeName)
{
    into.clear();
    into.reserve(refs.size());
    for (const Saves::Ref& ref : refs) {
        CircuitNode* node = instances.Peek<CircuitNode>(ref.i);
        if (node == nullptr)
            throw Engine::EngineException("Corrupted save: a " + std::string(typeName) +
                                          " node is connected to missing node " + std::to_string(ref.i) + ".");
        into.push_back(node);
    }
}

// ---------------------------------------------------------------- circuit

Circuit::Circuit() { allNodes.reserve(initialCapacity); }

// Defined here because the header only forward-declares the compounds and the sweep event, and
// unique_ptr needs complete types to delete them.
Circuit::~Circuit() = default;

// ProgressCue, BeatLevel, Sweep and WaitForEvent nodes copy the pointer when they are made, so a
// later call does not reach those that exist already.
void Circuit::Initialize(Engine::GameSystem* newGame) { game = newGame; }

void Circuit::InitializeForLoad(Engine::GameSystem* newGame) { game = newGame; }

const Engine::IEngineTime* Circuit::Clock() const { return game ? &game->Engine() : nullptr; }

void Circuit::Append(std::unique_ptr<CircuitNode> node)
{
    if (node == nullptr)
        throw Engine::ArgumentException("node", "Circuit.Add: no node");
    // Nodes enter the list only through here, so a listed node has its owner set and Update needs
    // no null check.
    node->owner = this;
    allNodes.push_back(std::move(node));
}

void Circuit::Update()
{
    // Nodes added during the pass wait for the next step. Order affects timing: a Smooth node that
    // gets a new target from an earlier node moves in this same pass, while one placed before the
    // sender moves a step later.
    const size_t count = allNodes.size();
    for (size_t i = 0; i < count; ++i)
        allNodes[i]->Update();
}

void Circuit::ReportLoop(const Circuit* circuit, std::string_view typeName)
{
    // The circuit may be null, since a node that never joined one can reach the bound too.
    Engine::GameSystem* game = circuit ? circuit->game : nullptr;
    const std::string message = "Circuit loop: a " + std::string(typeName) + " node re-sent its value more than " +
                                std::to_string(CircuitNode::maxSendDepth) +
                                " nested times; connect loops through a gate. The signal was stopped.";
    if (game)
        game->Engine().DisplayExternalScriptError(message);
    else
        Engine::Out::Error(message);
}

Nodes::State* Circuit::State(float initState)
{
    auto node = std::make_unique<Nodes::State>();
    // Set directly, without a send: the node has no destinations yet, and connecting one later
    // does not deliver this value either.
    node->value = initState;
    return Make(std::move(node));
}

Nodes::Switch* Circuit::Switch(float initState)
{
    auto node = std::make_unique<Nodes::Switch>();
    node->initState = initState;
    // Must equal initState at the start, because Switch::SetState accepts a new value only while
    // the two are equal.
    node->value = initState;
    return Make(std::move(node));
}

Nodes::Filter* Circuit::Filter(float initInputState, float initOutputState)
{
    auto node = std::make_unique<Nodes::Filter>();
    node->SetInput(initInputState);
    node->value = initOutputState;
    return Make(std::move(node));
}

Nodes::ProgressCue* Circuit::ProgressCue(float initState)
{
    auto node = std::make_unique<Nodes::ProgressCue>();
    // Armed for one use: the first change away from the initial value spends it.
    node->canBeUsed = true;
    node->system = game;
    node->initState = initState;
    node->value = initState;
    return Make(std::move(node));
}

Nodes::Amp* Circuit::Amp(float f)
{
    auto node = std::make_unique<Nodes::Amp>();
    node->f = f;
    return Make(std::move(node));
}

Nodes::Xor* Circuit::Xor() { return Make(std::make_unique<Nodes::Xor>()); }
Nodes::Or* Circuit::Or() { return Make(std::make_unique<Nodes::Or>()); }
Nodes::Sum* Circuit::Sum() { return Make(std::make_unique<Nodes::Sum>()); }
Nodes::Nor* Circuit::Nor() { return Make(std::make_unique<Nodes::Nor>()); }
Nodes::And* Circuit::And() { return Make(std::make_unique<Nodes::And>()); }
Nodes::Not* Circuit::Not() { return Make(std::make_unique<Nodes::Not>()); }

Nodes::Threshold* Circuit::Threshold(float threshold)
{
    auto node = std::make_unique<Nodes::Threshold>();
    node->threshold = threshold;
    return Make(std::move(node));
}

Nodes::BeatLevel* Circuit::BeatLevel(const std::string& level)
{
    auto node = std::make_unique<Nodes::BeatLevel>();
    node->game = game;
    node->level = level;
    return Make(std::move(node));
}

Nodes::Delay* Circuit::Delay(float time)
{
    const Engine::IEngineTime* clock = Clock();
    // Fails at once because a Delay without a timeout would keep its pending value and never send
    // it.
    if (clock == nullptr)
        throw Engine::EngineException("Circuit.Delay needs a game: the circuit is not initialized.");
    auto node = std::make_unique<Nodes::Delay>();
    node->Initialize(*clock, time);
    return Make(std::move(node));
}

Nodes::Sweep* Circuit::Sweep() { return Sweep(Engine::CameraSweepFlag::DEFAULT); }

Nodes::Sweep* Circuit::Sweep(Engine::CameraSweepFlag flags)
{
    auto node = std::make_unique<Nodes::Sweep>();
    const Engine::IEngineTime* clock = Clock();
    node->ownSweep = clock ? std::make_unique<Engine::CameraSweep>(*clock, static_cast<int32_t>(flags))
                           : std::make_unique<Engine::CameraSweep>();
    // Assigned for both forms, so a sweep built without a clock carries the flags too.
    node->ownSweep->flags = static_cast<int32_t>(flags);
    // The node works through `sweep` whether it is owned or borrowed; `ownSweep` only keeps an
    // owned one alive.
    node->sweep = node->ownSweep.get();
    node->game = game;
    return Make(std::move(node));
}

Nodes::Sweep* Circuit::Sweep(Engine::CameraSweep* sweep)
{
    if (sweep == nullptr)
        throw Engine::ArgumentException("sweep", "Circuit.Sweep: no camera sweep");
    auto node = std::make_unique<Nodes::Sweep>();
    node->sweep = sweep;
    node->game = game;
    return Make(std::move(node));
}

Nodes::WaitForEvent* Circuit::WaitForEvent(Engine::CameraSweepEvent* marker)
{
    auto node = std::make_unique<Nodes::WaitForEvent>();
    node->Initialize(game, marker);
    return Make(std::move(node));
}

Nodes::Pass* Circuit::Pass(float initState)
{
    auto node = std::make_unique<Nodes::Pass>();
    node->initState = initState;
    node->value = initState;
    return Make(std::move(node));
}

Nodes::Sequencer* Circuit::Sequencer(int32_t maxFrames, int32_t maxStates, float s1, float s2, float s3, float s4)
{
    auto node = std::make_unique<Nodes::Sequencer>();
    const float given[Nodes::Sequencer::maxStateCount] = {s1, s2, s3, s4};
    // A maxStates of 2 keeps s1 and s2, 9 is cut to 4, and 0 or less leaves no states, so the node
    // never sends.
    const int32_t count = std::clamp(maxStates, 0, Nodes::Sequencer::maxStateCount);
    node->states.assign(given, given + count);
    node->currentState = 0;
    node->maxFrames = maxFrames;
    // Starting at the limit makes the first Update emit a state at once. With maxFrames 3, states
    // go out on updates 1, 4 and 7.
    node->frames = maxFrames;
    return Make(std::move(node));
}

Nodes::Smooth* Circuit::Smooth(float initValue, float speedOn, float speedOff)
{
    auto node = std::make_unique<Nodes::Smooth>();
    node->value = initValue;
    node->speedOn = speedOn;
    node->speedOff = speedOff;
    return Make(std::move(node));
}

Nodes::Compounds::SRLatch* Circuit::SRLatch(float initValue)
{
    // The constructor makes its gates through this circuit, so they are updated and saved like
    // other nodes. The compound object itself is not part of the save record.
    latches.push_back(std::make_unique<Nodes::Compounds::SRLatch>(*this, initValue));
    return latches.back().get();
}

Nodes::Compounds::WindowTest* Circuit::WindowTest(float a, float b)
{
    windows.push_back(std::make_unique<Nodes::Compounds::WindowTest>(*this, a, b));
    return windows.back().get();
}

Engine::CameraSweepEvent* Circuit::SweepEvent()
{
    sweepEvents.push_back(std::make_unique<Engine::CameraSweepEvent>());
    return sweepEvents.back().get();
}

// ---------------------------------------------------------------- record

void Circuit::Data::OnSave(Saves::DataInstances& instances, Circuit& circuit)
{
    allNodes.clear();
    allNodes.reserve(circuit.allNodes.size());
    // Listed in update order, so a restored circuit runs its nodes in the same sequence.
    for (const auto& node : circuit.allNodes)
        allNodes.push_back(instances.SaveRef(node.get()));
}

void Circuit::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Circuit& circuit)
{
    circuit.InitializeForLoad(game);
    circuit.allNodes.clear();
    for (const Saves::Ref& ref : allNodes) {
        Reflection::Value owned = instances.TakeOwnership(ref.i, "Zividuz.Gameplay.Logic.Circuit+Data.allNodes");
        if (!owned)
            throw Engine::EngineException("Corrupted save: the circuit lists missing node " + std::to_string(ref.i) + ".");
        auto* node = static_cast<CircuitNode*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<CircuitNode>(), "Circuit+Data.allNodes"));
        // Released only after the cast has succeeded, so a failed check leaves ownership with
        // `owned`. Append then sets the owner, which is not saved.
        owned.Release();
        circuit.Append(std::unique_ptr<CircuitNode>(node));
    }
}

// A new node type with its own record needs a line here as well.
void RegisterSavedTypes()
{
    using namespace Nodes;
    Saves::SavedTypes::Add("Circuit", Reflection::TypeOf<Circuit::Data>());
    Saves::SavedTypes::Add("And", Reflection::TypeOf<And::Data>());
    Saves::SavedTypes::Add("Delay", Reflection::TypeOf<Delay::Data>());
    Saves::SavedTypes::Add("Filter", Reflection::TypeOf<Filter::Data>());
    Saves::SavedTypes::Add("Sum", Reflection::TypeOf<Sum::Data>());
    Saves::SavedTypes::Add("Amp", Reflection::TypeOf<Amp::Data>());
    Saves::SavedTypes::Add("Nor", Reflection::TypeOf<Nor::Data>());
    Saves::SavedTypes::Add("Not", Reflection::TypeOf<Not::Data>());
    Saves::SavedTypes::Add("Or", Reflection::TypeOf<Or::Data>());
    Saves::SavedTypes::Add("Pass", Reflection::TypeOf<Pass::Data>());
    Saves::SavedTypes::Add("ProgressCue", Reflection::TypeOf<ProgressCue::Data>());
    Saves::SavedTypes::Add("Sequencer", Reflection::TypeOf<Sequencer::Data>());
    Saves::SavedTypes::Add("State", Reflection::TypeOf<State::Data>());
    Saves::SavedTypes::Add("Sweep", Reflection::TypeOf<Sweep::Data>());
    Saves::SavedTypes::Add("Switch", Reflection::TypeOf<Switch::Data>());
    Saves::SavedTypes::Add("Threshold", Reflection::TypeOf<Threshold::Data>());
    Saves::SavedTypes::Add("WaitForEvent", Reflection::TypeOf<WaitForEvent::Data>());
    Saves::SavedTypes::Add("Xor", Reflection::TypeOf<Xor::Data>());
    Saves::SavedTypes::Add("Smooth", Reflection::TypeOf<Smooth::Data>());
    Saves::SavedTypes::Add("BeatLevel", Reflection::TypeOf<BeatLevel::Data>());
}

namespace {
// Constructed during static initialization, which hands the function over without an explicit
// call.
const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
}

} // namespace Zividuz::Gameplay::Logic
