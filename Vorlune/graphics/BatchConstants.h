#pragma once
#include <cstdint>

namespace Zividuz::Graphics {

// The depth range of all 2-D drawing: 16 layers of 256 sublayers between minDepth and maxDepth.
struct BatchConstants {
    static constexpr int32_t minDepth = -2048;
    static constexpr int32_t maxDepth = 2048;
    static constexpr int32_t minMatrixDepth = -2050;
    static constexpr int32_t maxMatrixDepth = 2050;
    static constexpr int32_t depthStep = 1;
    static constexpr int32_t layerSize = 256;
    static constexpr int32_t layerSizeMinus1 = 255;
    static constexpr int32_t layerSizeBits = 8;
    static constexpr int32_t maxStackLevels = 16;
    static constexpr float invDepthSpan = 1.0f / 4100.0f;
};

} // namespace Zividuz::Graphics
