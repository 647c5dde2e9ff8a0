#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Zividuz::Animation {

class AnimationState;

// An outgoing edge of a state: when its condition holds for the state, the enclosing system
// changes to the connection's target.
class AnimationConnection {
public:
    // Takes the state being tested. An empty condition never holds.
    using Condition = std::function<bool(AnimationState&)>;

    enum class AnimationConnectionMode : int32_t {
        NEXT_STATE = 0,    // the first target
        CURRENT_STATE = 1, // back to the state the tested one came from
        RANDOM_STATE = 2,  // a target drawn with the world's generator
    };

    Condition condition;
    // Not owned; the graph's owner keeps every state alive while the graph runs.
    std::vector<AnimationState*> targetStates;
    AnimationConnectionMode mode;

    explicit AnimationConnection(Condition condition);
    AnimationConnection(AnimationState* target, Condition condition);
    AnimationConnection(std::vector<AnimationState*> targets, Condition condition);

    static AnimationConnection ProceedTo(AnimationState& state);
    static AnimationConnection ReversedProceedTo(AnimationState& state);
    static AnimationConnection ProceedTo(AnimationState& state, Condition condition);
    static AnimationConnection ProceedTo(std::vector<AnimationState*> states);
    static AnimationConnection ReversedProceedTo(std::vector<AnimationState*> states);
    static AnimationConnection ProceedTo(std::vector<AnimationState*> states, Condition condition);
    static AnimationConnection ReturnToPrevious(Condition condition);
    // The tested state must be an AnimationSystem: the connection holds once that system has
    // played finalState to its end.
    static AnimationConnection SystemProceedTo(AnimationState& finalState, AnimationState& state);
    static AnimationConnection SystemReturnToPrevious(AnimationState& finalState);

    bool TestCondition(AnimationState& state) const { return condition && condition(state); }
    // Null when there is nothing to go to (no targets, a null target, no previous state).
    AnimationState* Target(AnimationState& current) const;
};

} // namespace Zividuz::Animation
