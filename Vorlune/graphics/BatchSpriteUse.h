#pragma once
#include <cstdint>

namespace Zividuz::Graphics {

// Whether the fast sprite batch draws a sheet (DISPLAYED) or leaves it to its owner (PROCESSED).
enum class BatchSpriteUse : int32_t {
    DISPLAYED = 0,
    PROCESSED = 1,
};

} // namespace Zividuz::Graphics
