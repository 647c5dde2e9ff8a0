#pragma once
#include "animation/AnimationState.h"
#include "engine/errors/ArgumentException.h"

#include <memory>
#include <utility>
#include <vector>

namespace Zividuz::Animation {

// Owns the states of a gameplay object's graphs. States link to each other by plain pointers
// (connections, previous states, a system's children), and graphs loop back on themselves, so
// one owner keeps them all and releases them together.
class AnimationStates {
public:
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto state = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *state;
        states.push_back(std::move(state));
        return added;
    }
    template <class T>
    T& Adopt(std::unique_ptr<T> state)
    {
        if (state == nullptr)
            throw Engine::ArgumentException("state", "There is no animation state to keep.");
        T& added = *state;
        states.push_back(std::move(state));
        return added;
    }
    size_t Count() const { return states.size(); }

private:
    std::vector<std::unique_ptr<AnimationState>> states;
};

} // namespace Zividuz::Animation
