#pragma once
#include <cstdint>

namespace Framework {

// What the device did since the last Present (or ResetMetrics).
struct GraphicsMetrics {
    int64_t DrawCount = 0;
    int64_t PrimitiveCount = 0;
    int64_t VertexShaderCount = 0; // program switches
    int64_t PixelShaderCount = 0;
    int64_t TextureCount = 0; // texture bindings changed
    int64_t TargetCount = 0;  // render-target switches
    int64_t ClearCount = 0;
    // Sprite-batch quads that cover their whole target (full-screen passes and copies), and
    // the pixels they filled.
    int64_t FullTargetDrawCount = 0;
    int64_t FullTargetPixels = 0;
};

} // namespace Framework
