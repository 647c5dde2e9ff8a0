#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// When a held binding counts as triggered.
enum class KeyPollMode : int32_t {
    IS_PRESSED = 0, // every step while held
    IS_DOWN = 1,    // the step it goes down
    IS_UP = 2,      // the step it is released
};

} // namespace Zividuz::Engine
