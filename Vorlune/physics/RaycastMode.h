#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// Passed through to each body's own ray test, which decides what it means for that body.
enum class RaycastMode : std::uint8_t {
    NORMAL = 0,
    INTERSECT_AT_START = 1,
    BOX_RAYCAST = 2,
};

constexpr bool HasMode(RaycastMode mode, RaycastMode bit)
{
    return (static_cast<std::uint8_t>(mode) & static_cast<std::uint8_t>(bit)) != 0;
}

} // namespace Zividuz::Physics
