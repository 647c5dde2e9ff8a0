#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// How interesting a body is as a target for grabbing; stored here, read by gameplay.
enum class GrabPriority : std::int32_t {
    VERY_DANGEROUS = 0,
    DANGEROUS = 1,
    USEFUL_PLUS = 2,
    OBSTACLE = 3,
    USEFUL = 4,
    BACKGROUND = 5,
    BACKGROUND_STATIC = 6,
    CANT_GRAB = 7,
    CANT_GRAB_SHIELDED = 8,
    CANT_GRAB_HURT = 9,
    EXCLUSIVE = 256,
};

} // namespace Zividuz::Physics
