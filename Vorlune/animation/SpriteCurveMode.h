#pragma once
#include <cstdint>

namespace Zividuz::Animation::Curves {

// Which way a sprite curve runs through its frames as its time goes from 0 to 1. Shared by the
// animation curves and the particle curves; the values are stored in data and scripts.
enum class SpriteCurveMode : int32_t {
    FORWARD = 0,  // first frame at 0, last at 1
    BACKWARD = 1, // last frame at 0, first at 1
};

} // namespace Zividuz::Animation::Curves
