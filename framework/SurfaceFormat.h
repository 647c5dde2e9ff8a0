#pragma once
#include <cstddef>

namespace Framework {

// Pixel formats of textures and render targets.
enum class SurfaceFormat {
    Color,       // 8-bit RGBA, premultiplied by convention
    Single,      // one 32-bit float
    Vector2,     // two 32-bit floats
    Vector4,     // four 32-bit floats
    HalfSingle,  // one 16-bit float
    HalfVector2, // two 16-bit floats
    HalfVector4, // four 16-bit floats
    Alpha8,      // one byte
};

enum class DepthFormat { None, Depth16, Depth24, Depth24Stencil8 };

// Whether a render target keeps its pixels when another target is bound and it is bound
// again; discarded targets come back cleared to transparent black.
enum class RenderTargetUsage { DiscardContents, PreserveContents, PlatformContents };

constexpr std::size_t BytesPerPixel(SurfaceFormat format)
{
    switch (format) {
    case SurfaceFormat::Color: return 4;
    case SurfaceFormat::Single: return 4;
    case SurfaceFormat::Vector2: return 8;
    case SurfaceFormat::Vector4: return 16;
    case SurfaceFormat::HalfSingle: return 2;
    case SurfaceFormat::HalfVector2: return 4;
    case SurfaceFormat::HalfVector4: return 8;
    case SurfaceFormat::Alpha8: return 1;
    }
    return 0;
}

} // namespace Framework
