/*
 * Numbers the drawing layers from back to front and turns a layer into the lowest depth of its 256
 * sublayers.
 */
#pragma once
#include "graphics/BatchConstants.h"
#include <cstdint>

namespace Zividuz::Graphics {

// A drawing layer; its base depth is value × 256 − 2048.
enum class BatchLayer : int32_t {
    BACKGROUND_0 = 0,
    BACKGROUND_1 = 1,
    BACKGROUND_2 = 2,
    BACKGROUND_3 = 3,
    MIDGROUND_0 = 4,
    MIDGROUND_1 = 5,
    MIDGROUND_2 = 6,
    MIDGROUND_3 = 7,
    FOREGROUND_0 = 8,
    FOREGROUND_1 = 9,
    FOREGROUND_2 = 10,
    FOREGROUND_3 = 11,
    UI_0 = 12,
    UI_1 = 13,
    UI_2 = 14,
    UI_3 = 15,
    // One past the last layer: 16 × 256 − 2048 = 2048, which equals maxDepth.
    NONE = 16,
};

constexpr int32_t BaseDepth(BatchLayer layer)
{
    return static_cast<int32_t>(layer) * BatchConstants::layerSize + BatchConstants::minDepth;
}

} // namespace Zividuz::Graphics
