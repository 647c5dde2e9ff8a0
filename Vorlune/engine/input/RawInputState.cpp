/*
 * Samples a key at most once between two resets, so later callers in the same step share the first
 * reading.
 */
#include "RawInputState.h"

#include "GameInput.h"

namespace Zividuz::Engine {

void RawInputState::Update(GameInput& input)
{
    if (updated)
        return;
    state = input.GetAxisValue(code, axis);
    updated = true;
}

void RawInputState::Reset()
{
    updated = false;
    oldState = state;
    state = false;
    level = 0;
    axis = {};
}

} // namespace Zividuz::Engine
