#pragma once
// One binding of an action: its keys, the device family it belongs to and its poll mode.
#include "engine/input/InputType.h"
#include "KeyCombinationValue.h"
#include "KeyPollMode.h"

namespace Zividuz::Engine {

class KeyCombinationState;

struct KeyCombinationEntry {
    KeyCombinationEntry(InputType inputType, KeyCombinationValue combination, KeyPollMode pollMode)
        : combination(combination), inputType(inputType), pollMode(pollMode)
    {
    }

    // More keys first.
    static int comparison(const KeyCombinationEntry& a, const KeyCombinationEntry& b)
    {
        return static_cast<int>(b.combination.count) - static_cast<int>(a.combination.count);
    }

    // Assigned by the last build of the scheme that holds it; none while it has no key.
    KeyCombinationState* state = nullptr;
    KeyCombinationValue combination;
    InputType inputType;
    KeyPollMode pollMode;
};

} // namespace Zividuz::Engine
