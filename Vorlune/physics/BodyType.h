#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// Two codes per body kind: A is the kind number, B = A × 16, so A of one body ORed with B of
// the other names the ordered pair of kinds.
enum class BodyType : std::uint8_t {
    NONE = 0,
    PLATFORMER_BODY_A = 1,
    SINGLE_POINT_BODY_A = 2,
    WATER_BODY_A = 3,
    SEGMENT_BODY_A = 4,
    PLATFORMER_BODY_B = 16,
    SINGLE_POINT_BODY_B = 32,
    WATER_BODY_B = 48,
    SEGMENT_BODY_B = 64,
};

} // namespace Zividuz::Physics
