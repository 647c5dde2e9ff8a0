/*
 * Shares one raw state per key code by counting references, so each GetInputStateForCode needs a
 * matching Free. Update resets the states at the start of a step, before the schemes poll them.
 */
#include "KeyCombinationManager.h"

#include <algorithm>

namespace Zividuz::Engine {

KeyCombinationManager::KeyCombinationManager(GameInput& input) : input(input) { rawInputStates.reserve(10); }

RawInputState& KeyCombinationManager::GetInputStateForCode(GameKeyCode code)
{
    // A first request creates an empty counter here; the heap-held state keeps its address when
    // the map grows.
    RefCounter& counter = codeToRawInputState[code];
    if (!counter.state) {
        counter.state = std::make_unique<RawInputState>(code);
        rawInputStates.push_back(counter.state.get());
    }
    ++counter.refs;
    return *counter.state;
}

void KeyCombinationManager::Free(GameKeyCode code)
{
    const auto it = codeToRawInputState.find(code);
    if (it == codeToRawInputState.end())
        return;
    if (--it->second.refs > 0)
        return;
    // The list holds bare pointers, so the state leaves it before the map destroys it.
    std::erase(rawInputStates, it->second.state.get());
    codeToRawInputState.erase(it);
}

void KeyCombinationManager::Clear()
{
    rawInputStates.clear();
    codeToRawInputState.clear();
}

void KeyCombinationManager::Update()
{
    for (RawInputState* state : rawInputStates)
        state->Reset();
}

int KeyCombinationManager::RefCount(GameKeyCode code) const
{
    const auto it = codeToRawInputState.find(code);
    return it == codeToRawInputState.end() ? 0 : it->second.refs;
}

} // namespace Zividuz::Engine
