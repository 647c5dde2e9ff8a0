#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// How a character's aim and movement attach to its body (flags).
enum class ControllerAimMode : int32_t {
    NONE = 0,
    ATTACHED_AIM = 1,
    ATTACHED_MOVEMENT = 2,
};

constexpr ControllerAimMode operator|(ControllerAimMode a, ControllerAimMode b)
{
    return static_cast<ControllerAimMode>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

} // namespace Zividuz::Engine
