#pragma once
// Device families, as a flag set.
#include <cstdint>

namespace Zividuz::Engine {

enum class InputType : uint32_t {
    NONE = 0,
    KEYBOARD = 1,
    MOUSE = 2,
    KEYBOARD_AND_MOUSE = 3,
    GAMEPAD = 4,
};

constexpr InputType operator|(InputType a, InputType b)
{
    return static_cast<InputType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr InputType operator&(InputType a, InputType b)
{
    return static_cast<InputType>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// True when the two sets share a family.
constexpr bool SharesFlag(InputType a, InputType b) { return (a & b) != InputType::NONE; }

} // namespace Zividuz::Engine
