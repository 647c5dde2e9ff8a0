#pragma once
#include "Rectangle.h"

namespace Framework {

// The part of the current render target drawn into, in pixels from its top-left corner.
struct Viewport {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float MinDepth = 0.0f;
    float MaxDepth = 1.0f;

    constexpr Viewport() = default;
    constexpr Viewport(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}
    constexpr explicit Viewport(Rectangle bounds) : Viewport(bounds.X, bounds.Y, bounds.Width, bounds.Height) {}

    constexpr Rectangle Bounds() const { return {X, Y, Width, Height}; }
    constexpr float AspectRatio() const
    {
        return Width != 0 && Height != 0 ? static_cast<float>(Width) / static_cast<float>(Height) : 0.0f;
    }
    friend constexpr bool operator==(const Viewport&, const Viewport&) = default;
};

} // namespace Framework
