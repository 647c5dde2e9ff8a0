/*
 * Holds one screen mode as a plain value that compares field by field.
 */
#pragma once
#include "SurfaceFormat.h"

namespace Framework {

struct DisplayMode {
    int Width = 0;
    int Height = 0;
    SurfaceFormat Format = SurfaceFormat::Color;
    int RefreshRate = 0;

    constexpr float AspectRatio() const
    {
        // The casts avoid integer division: 1920 by 1080 gives about 1.78, not 1.
        return Width != 0 && Height != 0 ? static_cast<float>(Width) / static_cast<float>(Height) : 0.0f;
    }
    friend constexpr bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

} // namespace Framework
