/*
 * Plain settings for a back buffer and its display, defaulting to a windowed 800 by 480 surface;
 * Bounds() gives that size as a rectangle at the origin.
 */
#pragma once
#include "Rectangle.h"
#include "SurfaceFormat.h"

namespace Framework {

struct PresentationParameters {
    int BackBufferWidth = 800;
    int BackBufferHeight = 480;
    SurfaceFormat BackBufferFormat = SurfaceFormat::Color;
    DepthFormat DepthStencilFormat = DepthFormat::Depth24Stencil8;
    bool IsFullScreen = false;
    bool HardwareModeSwitch = true;
    bool SynchronizeWithVerticalRetrace = true;

    constexpr Rectangle Bounds() const { return {0, 0, BackBufferWidth, BackBufferHeight}; }
};

} // namespace Framework
