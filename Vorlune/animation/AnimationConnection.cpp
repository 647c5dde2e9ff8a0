/*
 * Builds the edges of an animation graph and resolves where each one leads. The constructor chosen
 * by the argument types fixes the mode, and the static makers pair a target with a ready-made or
 * given condition. Target then reads the mode to pick the state to enter.
 */
#include "animation/AnimationConnection.h"

#include "animation/AnimationState.h"
#include "animation/AnimationSystem.h"
#include "engine/math/CollectionsExtensions.h"

namespace Zividuz::Animation {

// In the initialisers the name in parentheses is the parameter, not the member it hides, so the
// argument is what gets moved.
AnimationConnection::AnimationConnection(Condition condition)
    : condition(std::move(condition)), mode(AnimationConnectionMode::CURRENT_STATE)
{
}

AnimationConnection::AnimationConnection(AnimationState* target, Condition condition)
    : condition(std::move(condition)), targetStates{target}, mode(AnimationConnectionMode::NEXT_STATE)
{
}

AnimationConnection::AnimationConnection(std::vector<AnimationState*> targets, Condition condition)
    : condition(std::move(condition)), targetStates(std::move(targets)), mode(AnimationConnectionMode::RANDOM_STATE)
{
}

AnimationConnection AnimationConnection::ProceedTo(AnimationState& state)
{
    return {&state, AnimationSystem::AnimationHasEndedCondition};
}

AnimationConnection AnimationConnection::ReversedProceedTo(AnimationState& state)
{
    return {&state, AnimationSystem::ReversedAnimationHasEndedCondition};
}

AnimationConnection AnimationConnection::ProceedTo(AnimationState& state, Condition condition)
{
    return {&state, std::move(condition)};
}

AnimationConnection AnimationConnection::ProceedTo(std::vector<AnimationState*> states)
{
    return {std::move(states), AnimationSystem::AnimationHasEndedCondition};
}

AnimationConnection AnimationConnection::ReversedProceedTo(std::vector<AnimationState*> states)
{
    return {std::move(states), AnimationSystem::ReversedAnimationHasEndedCondition};
}

AnimationConnection AnimationConnection::ProceedTo(std::vector<AnimationState*> states, Condition condition)
{
    return {std::move(states), std::move(condition)};
}

// Names the type because the one-argument constructor is explicit and a braced return would not
// compile.
AnimationConnection AnimationConnection::ReturnToPrevious(Condition condition)
{
    return AnimationConnection(std::move(condition));
}

AnimationConnection AnimationConnection::SystemProceedTo(AnimationState& finalState, AnimationState& state)
{
    return {&state, AnimationSystem::CreateSystemHasEnded(finalState)};
}

AnimationConnection AnimationConnection::SystemReturnToPrevious(AnimationState& finalState)
{
    return AnimationConnection(AnimationSystem::CreateSystemHasEnded(finalState));
}

// For a random edge each call draws anew from the game's generator, so two calls may give
// different states; keep the result instead of asking again.
AnimationState* AnimationConnection::Target(AnimationState& current) const
{
    switch (mode) {
    case AnimationConnectionMode::NEXT_STATE:
        return targetStates.empty() ? nullptr : targetStates.front();
    case AnimationConnectionMode::CURRENT_STATE:
        // Depends on the system having stored previousState when it entered the current state.
        return current.previousState;
    case AnimationConnectionMode::RANDOM_STATE:
        return Engine::CollectionsExtensions::GetRandom(targetStates, current.Game().Random());
    }
    // Reached only when mode holds a value outside the enumeration.
    return nullptr;
}

} // namespace Zividuz::Animation
