/*
 * Runs a graph of states as if it were a single state. Update moves the system's own time and
 * conditions on, then updates the current child and follows its connections to further children
 * within the same call. Draw calls go down to the current child, through nested systems if need
 * be. Children are held by plain pointer or reference, so they must outlive the system. CleanUp
 * goes back to the root, and a system marked invalid neither updates nor draws.
 */
#include "animation/AnimationSystem.h"

#include "engine/errors/ArgumentException.h"
#include "engine/output/Out.h"

#include <string>

namespace Zividuz::Animation {

// Both shared conditions read the sign of cycles: above 0 ends a forward run, below 0 a reversed
// one, and 0 satisfies neither.
const AnimationConnection::Condition AnimationSystem::AnimationHasEndedCondition = &AnimationSystem::AnimationHasEnded;
const AnimationConnection::Condition AnimationSystem::ReversedAnimationHasEndedCondition =
    &AnimationSystem::ReversedAnimationHasEnded;

// The system is taken from the state under test, so the condition belongs on a connection that
// leaves the system itself. It keeps a plain pointer to finalState, which must live as long as the
// condition does.
AnimationConnection::Condition AnimationSystem::CreateSystemHasEnded(AnimationState& finalState)
{
    AnimationState* target = &finalState;
    return [target](AnimationState& state) {
        auto* system = dynamic_cast<AnimationSystem*>(&state);
        if (system == nullptr)
            throw Engine::ArgumentException("state", "A system-end condition was tested on a state that is not an "
                                                     "animation system.");
        return system->currentState == target && target->cycles > 0;
    };
}

// Unlike CreateSystemHasEnded, this ignores the state it is handed and looks at the captured
// parent, so it can be tested on a state of any type. Both captured objects must outlive the
// condition.
AnimationConnection::Condition AnimationSystem::CreateChainEndTest(AnimationSystem& parent, AnimationState& state)
{
    AnimationSystem* system = &parent;
    AnimationState* last = &state;
    return [system, last](AnimationState&) { return system->currentState == last && last->cycles > 0; };
}

std::unique_ptr<AnimationSystem> AnimationSystem::CreateForwardChainSystem(const AnimationGame& game,
                                                                           AnimationConnection::Condition& endTest,
                                                                           std::span<AnimationState* const> states)
{
    if (states.empty())
        throw Engine::ArgumentException("states", "A forward chain needs at least one state.");
    // All pointers are checked before the first state is changed, so a null one leaves the whole
    // list as it was.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] == nullptr)
            throw Engine::ArgumentException("states", "State " + std::to_string(i) + " of a forward chain is null.");
    auto system = std::make_unique<AnimationSystem>(game, *states[0], 1.0f);
    // States A, B and C get the connections A to B and B to C. These are added to the caller's own
    // states, so chaining the same states again would add further connections to them.
    for (size_t i = 0; i + 1 < states.size(); ++i) {
        states[i]->repeatMode = AnimationTimeRepeatMode::CLAMP;
        states[i]->AddConnection(AnimationConnection(states[i + 1], AnimationHasEndedCondition));
    }
    states.back()->repeatMode = AnimationTimeRepeatMode::CLAMP;
    endTest = CreateChainEndTest(*system, *states.back());
    return system;
}

AnimationSystem::AnimationSystem(const AnimationGame& game, AnimationState& root, float durationSeconds)
    : AnimationState(game, durationSeconds), currentState(&root), rootState(root)
{
    previousState = nullptr;
    nextState = nullptr;
    ResetTime();
    root.CleanUp();
    root.Reset(0);
}

void AnimationSystem::SetCurrentState(AnimationState& state)
{
    if (&state == this)
        throw Engine::ArgumentException("state", "An animation system can't be its own current state.");
    // Choosing the state that is already current returns before CleanUp, so a running animation is
    // not restarted.
    if (&state == currentState)
        return;
    AnimationState* old = currentState;
    currentState = &state;
    // CleanUp on a nested system clears its previousState, so the link to the old state is written
    // afterwards.
    state.CleanUp();
    state.previousState = old;
}

void AnimationSystem::Reset(int32_t skin)
{
    CleanUp();
    rootState.Reset(skin);
}

void AnimationSystem::CleanUp()
{
    previousState = nullptr;
    nextState = nullptr;
    ResetTime();
    // Just the root is cleaned here; ManageSystemState and SetCurrentState clean the other
    // children as they enter them.
    currentState = &rootState;
    rootState.CleanUp();
}

void AnimationSystem::SetSkin(int32_t skin)
{
    currentSkin = skin;
    currentState->SetSkin(skin);
}

void AnimationSystem::Update()
{
    if (isInvalid)
        return;
    UpdateTime();
    CheckConditions();
    ManageSystemState();
}

void AnimationSystem::ManageSystemState()
{
    AnimationState* state = currentState;
    state->Update();
    int32_t changes = 0;
    // Each state entered is updated at once and may hand over again, so one call can pass through
    // several short states. If A leads to B and B has no next state yet, B is updated once and the
    // loop ends with B current.
    while (AnimationState* next = state->Next()) {
        if (next == this) {
            // Running itself as its own child would recurse without end.
            isInvalid = true;
            Engine::Out::Error("Animation system tried to become its own state. Please fix the animation design.");
            return;
        }
        currentState = next;
        // Time scale and time offset carry over only when both the leaving and the entering state
        // ask for it.
        if (next->syncTimeScaleWithPrevious && state->syncTimeScaleWithNext)
            next->timeScale = state->timeScale;
        next->CleanUp();
        // The time is copied after CleanUp because cleaning a nested system resets its time and
        // would wipe the copied value.
        if (next->syncTimeOffsetWithPrevious && state->syncTimeOffsetWithNext)
            next->CopyTime(*state);
        next->previousState = state;
        // The 1001st change in one update stops the system, so up to 1000 are followed; this ends
        // a ring of states whose conditions all hold at once.
        if (++changes >= maxStateChanges) {
            isInvalid = true;
            Engine::Out::Error("Animation system encountered a circular state change loop. Please fix the animation "
                               "design.");
            return;
        }
        next->Update();
        state = next;
    }
}

void AnimationSystem::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
                           float scaleY)
{
    if (!isInvalid)
        currentState->Draw(batches, position, direction, scaleX, scaleY);
}

void AnimationSystem::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                           float scaleX, float scaleY)
{
    if (!isInvalid)
        currentState->Draw(batches, position, direction, color, scaleX, scaleY);
}

void AnimationSystem::DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction,
                                    Color color, Engine::FloatRect& scissor, float scaleX, float scaleY)
{
    if (!isInvalid)
        currentState->DrawScissored(batches, position, direction, color, scissor, scaleX, scaleY);
}

void AnimationSystem::Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, float scaleX,
                           float scaleY)
{
    // The skin is passed to the child that is current now, so it has to be set before the draw
    // goes down to that child.
    SetSkin(skin);
    Draw(batches, position, Vector2(1.0f, 0.0f), scaleX, scaleY);
}

void AnimationSystem::Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Vector2 direction,
                           float scaleX, float scaleY)
{
    SetSkin(skin);
    Draw(batches, position, direction, scaleX, scaleY);
}

void AnimationSystem::Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Color color,
                           float scaleX, float scaleY)
{
    SetSkin(skin);
    Draw(batches, position, Vector2(1.0f, 0.0f), color, scaleX, scaleY);
}

void AnimationSystem::Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Vector2 direction,
                           Color color, float scaleX, float scaleY)
{
    SetSkin(skin);
    Draw(batches, position, direction, color, scaleX, scaleY);
}

void AnimationSystem::Draw(const AnimationBatches& batches, Vector2 position, float scaleX, float scaleY)
{
    Draw(batches, position, Vector2(1.0f, 0.0f), scaleX, scaleY);
}

} // namespace Zividuz::Animation
