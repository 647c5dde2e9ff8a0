/*
 * Gives each node type its rule for turning incoming signals into a value to pass on. State, Not
 * and Amp compute and send inside ReceiveSignal, so a chain of them finishes within one call.
 * Delay, Smooth, Sequencer and the gates send from Update instead, which lets a loop through them
 * advance step by step. Nodes store `value` before they send, because destinations read it back
 * from the source. The compounds at the end are wired from ordinary nodes of a circuit.
 */
#include "gameplay/logic/Nodes.h"

#include "gameplay/logic/Compounds.h"
#include "sound/music/MusicState.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "scene/Level.h"

#include <algorithm>

namespace Zividuz::Gameplay::Logic::Nodes {

void State::ReceiveSignal(CircuitNode& source)
{
    value = source.Value();
    SendUpdatedValue();
}

void Not::ReceiveSignal(CircuitNode& source)
{
    // Not clamped: 0.25 gives 0.75, and 2 gives -1.
    value = 1.0f - source.Value();
    SendUpdatedValue();
}

void Amp::ReceiveSignal(CircuitNode& source)
{
    value = source.Value() * f;
    SendUpdatedValue();
}

void Threshold::ReceiveSignal(CircuitNode& source)
{
    const float next = source.Value() >= threshold ? 1.0f : 0.0f;
    // Only a crossing is sent. With threshold 0.5 and the value at 0, inputs 0.2, 0.6 and 0.9
    // cause one send, at 0.6.
    if (next == value)
        return;
    value = next;
    SendUpdatedValue();
}

void Switch::ReceiveSignal(CircuitNode& source) { SetState(source.Value()); }

void Switch::SetState(float newValue)
{
    // Once the value has left initState, later input is ignored. Starting from 0, inputs 1 and
    // then 0 leave it at 1.
    if (value != initState)
        return;
    value = newValue;
    SendUpdatedValue();
}

void Pass::ReceiveSignal(CircuitNode& source) { SetState(source.Value()); }

void Pass::SetState(float newValue)
{
    // Only an exact match with initState goes through, and it is sent again each time: with
    // initState 1, an input of 0.5 is dropped and every 1 is passed on.
    if (newValue != initState)
        return;
    value = newValue;
    SendUpdatedValue();
}

// Storing the input sends nothing; destinations hear from this node when SetOutput brings a
// different value.
void Filter::ReceiveSignal(CircuitNode& source) { input = source.Value(); }

void Filter::SetState(float newValue) { input = newValue; }

void Filter::SetOutput(float newOutput)
{
    if (newOutput == value)
        return;
    value = newOutput;
    SendUpdatedValue();
}

void ProgressCue::ReceiveSignal(CircuitNode& source) { SetState(source.Value()); }

void ProgressCue::SetState(float newValue)
{
    // Must run before the assignment, since it compares the new value with the old one.
    TestCue(newValue);
    value = newValue;
    SendUpdatedValue();
}

void ProgressCue::TestCue(float newValue)
{
    if (newValue == value || !canBeUsed)
        return;
    if (system != nullptr) {
        if (MusicState* music = system->MusicState())
            music->NotifyProgress();
    }
    // Spent by the first change even when there was no music to notify.
    canBeUsed = false;
}

void BeatLevel::ReceiveSignal(CircuitNode& source)
{
    if (!source.IsOn())
        return;
    Scene::Level* running = game ? game->Level() : nullptr;
    if (running == nullptr)
        throw Engine::EngineException("NEXT_LEVEL " + level + ": the circuit has no level to end.");
    running->Beat(level, 0, true);
}

void Sweep::ReceiveSignal(CircuitNode& source)
{
    value = source.Value();
    if (IsOn()) {
        Engine::Camera* camera = game ? game->Camera() : nullptr;
        if (camera != nullptr && sweep != nullptr)
            camera->sweep.Sweep(*camera, *sweep);
        // Set even without a camera; the next Update then clears it. An off signal clears only
        // this flag and does not touch the camera.
        isSweeping = true;
    }
    else {
        isSweeping = false;
    }
    SendUpdatedValue();
}

void Sweep::Update()
{
    if (!isSweeping)
        return;
    Engine::Camera* camera = game ? game->Camera() : nullptr;
    if (camera == nullptr || !camera->sweep.IsSweeping())
        isSweeping = false;
}

void Sweep::Data::OnSaveNode(Saves::DataInstances& instances, Sweep& node)
{
    cameraSweep = instances.SaveRef(node.sweep);
}

void Sweep::Data::OnLoadNode(Saves::DataInstances& instances, Saves::World* game, Sweep& node)
{
    node.game = game;
    // A restored node uses the loaded sweep through `sweep` alone, even if it owned one before
    // saving.
    node.ownSweep.reset();
    node.sweep = instances.Load<Engine::CameraSweep>(cameraSweep);
    if (node.sweep == nullptr)
        throw Engine::EngineException("Corrupted save: a Sweep node has no camera sweep.");
}

WaitForEvent::~WaitForEvent()
{
    if (self)
        *self = nullptr;
}

void WaitForEvent::Initialize(Engine::GameSystem* newGame, Engine::CameraSweepEvent* marker)
{
    game = newGame;
    sweepEvent = marker;
    // Cuts off the subscription from an earlier Initialize, so the old event no longer reaches
    // this node.
    if (self)
        *self = nullptr;
    // The subscription captures this shared cell, not the node. The destructor nulls the cell, so
    // an event that outlives the node finds null instead of calling a destroyed object.
    self = std::make_shared<WaitForEvent*>(this);
    if (marker != nullptr) {
        marker->OnNotify.Subscribe([cell = self] {
            if (*cell != nullptr)
                (*cell)->OnNotify();
        });
    }
}

void WaitForEvent::OnNotify()
{
    value = 1.0f;
    SendUpdatedValue();
}

void WaitForEvent::Data::OnSaveNode(Saves::DataInstances& instances, WaitForEvent& node)
{
    sweepEvent = instances.SaveRef(node.sweepEvent);
}

void WaitForEvent::Data::OnLoadNode(Saves::DataInstances& instances, Saves::World* game, WaitForEvent& node)
{
    node.Initialize(game, instances.Load<Engine::CameraSweepEvent>(sweepEvent));
}

void Delay::Initialize(const Engine::IEngineTime& clock, float newTime)
{
    time = newTime;
    timeout.emplace(clock, newTime);
    isPending = false;
}

void Delay::ReceiveSignal(CircuitNode& source)
{
    // A signal during the wait replaces the pending value and sets the timeout again, so only the
    // latest value is sent.
    pendingValue = source.Value();
    if (timeout)
        timeout->Set();
    isPending = true;
}

void Delay::Update()
{
    if (!isPending || !timeout || !timeout->IsFinished())
        return;
    // Cleared first: a destination that signals back starts a new wait.
    isPending = false;
    value = pendingValue;
    SendUpdatedValue();
}

void Delay::Data::OnSaveNode(Saves::DataInstances&, Delay& node)
{
    if (node.timeout) {
        timeout.p = node.timeout->Period();
        timeout.dt = node.timeout->TimeDifference();
    }
    isPending = node.isPending;
    pendingValue = node.pendingValue;
}

void Delay::Data::OnLoadNode(Saves::DataInstances&, Saves::World* game, Delay& node)
{
    if (game == nullptr)
        throw Engine::EngineException("A Delay node needs a game world to load.");
    // The period of 1 only creates the timeout, and RestoreState replaces it. Initialize also
    // clears isPending, so the saved flag has to be assigned afterwards.
    node.Initialize(game->Engine(), 1.0f);
    node.time = timeout.p;
    node.timeout->RestoreState(timeout.p, timeout.dt);
    node.isPending = isPending;
    node.pendingValue = pendingValue;
}

void Smooth::ReceiveSignal(CircuitNode& source) { target = source.Value(); }

void Smooth::Update()
{
    if (value == target)
        return;
    // Speeds are amounts per Update. From 0 to 1 with speedOn 0.4 the value goes 0.4, 0.8, 1; min
    // and max land exactly on the target, which ends the sending.
    if (target > value)
        value = std::min(value + speedOn, target);
    else
        value = std::max(value - speedOff, target);
    SendUpdatedValue();
}

void Sequencer::Update()
{
    ++frames;
    if (frames < maxFrames)
        return;
    frames = 0;
    if (states.empty())
        return;
    // Loading does not check the saved index, so one out of range starts over at the first state.
    if (currentState < 0 || currentState >= static_cast<int32_t>(states.size()))
        currentState = 0;
    value = states[static_cast<size_t>(currentState)];
    currentState = (currentState + 1) % static_cast<int32_t>(states.size());
    SendUpdatedValue();
}

void Sequencer::Data::OnSaveNode(Saves::DataInstances&, Sequencer& node)
{
    states = node.states;
    maxFrames = node.maxFrames;
    frames = node.frames;
    currentState = node.currentState;
}

void Sequencer::Data::OnLoadNode(Saves::DataInstances&, Saves::World*, Sequencer& node)
{
    if (states.size() > static_cast<size_t>(maxStateCount))
        throw Engine::EngineException("Corrupted save: a Sequencer holds " + std::to_string(states.size()) +
                                      " states; at most 4 are allowed.");
    node.states = states;
    node.maxFrames = maxFrames;
    node.frames = frames;
    node.currentState = currentState;
}

void Gate::Update()
{
    if (!isDirty)
        return;
    value = Compute();
    // Cleared before the send, so a loop that marks the gate dirty again during it is kept for the
    // next Update rather than lost.
    isDirty = false;
    SendUpdatedValue();
}

float Gate::LargestAgainstZero() const
{
    // Starting at 0 means no sources, or only negative ones, give 0; Nor then yields 1.
    float largest = 0.0f;
    for (const CircuitNode* source : sources)
        largest = std::max(largest, source->Value());
    return largest;
}

float And::Compute() const
{
    // A product, not a minimum: 0.5 and 0.5 give 0.25, and no sources give 1.
    float product = 1.0f;
    for (const CircuitNode* source : sources)
        product *= source->Value();
    return product;
}

float Or::Compute() const { return LargestAgainstZero(); }

float Sum::Compute() const
{
    float sum = 0.0f;
    for (const CircuitNode* source : sources)
        sum += source->Value();
    return sum;
}

float Nor::Compute() const { return 1.0f - LargestAgainstZero(); }

float Xor::Compute() const
{
    // The first source is never counted: level scripts rely on this rule, which differs from
    // the other gates (they use every source).
    int32_t count = 0;
    // Sources on, on, off give a count of 1 and so 1; a single source gives 0.
    for (size_t i = 1; i < sources.size(); ++i)
        count += sources[i]->IsOn() ? 1 : 0;
    return count % 2 == 1 ? 1.0f : 0.0f;
}

} // namespace Zividuz::Gameplay::Logic::Nodes

namespace Zividuz::Gameplay::Logic::Nodes::Compounds {

SRLatch::SRLatch(Circuit& circuit, float initValue)
{
    nor1 = circuit.Nor();
    nor2 = circuit.Nor();
    nor1->ConnectTo(nor2);
    nor2->ConnectTo(nor1);
    nor1->FeedValue(1.0f - initValue);
    nor2->FeedValue(initValue);
    // Input is the set side. A 1 there drives nor1 to 0, so nor2 rises to 1 while reset is 0; nor2
    // then holds nor1 at 0 after the input falls.
    Input = nor1;
    Output = nor2;
}

WindowTest::WindowTest(Circuit& circuit, float a, float b)
{
    Nodes::Threshold* t1 = circuit.Threshold(a);
    Nodes::Threshold* t2 = circuit.Threshold(b);
    Nodes::Not* inverse = circuit.Not();
    // 1 − t2's initial 0: otherwise a first input inside [a, b) never opens the window, since
    // t2 sends only when its value changes.
    inverse->value = 1.0f;
    Nodes::Or* input = circuit.Or();
    Nodes::And* output = circuit.And();
    // With a 0.3 and b 0.7, an input of 0.5 gives t1 1, t2 0 and inverse 1, so the product is 1.
    // At 0.8 t2 turns on, inverse drops to 0 and the window closes.
    input->ConnectTo(t1);
    input->ConnectTo(t2);
    t2->ConnectTo(inverse);
    t1->ConnectTo(output);
    inverse->ConnectTo(output);
    Input = input;
    Output = output;
}

} // namespace Zividuz::Gameplay::Logic::Nodes::Compounds
