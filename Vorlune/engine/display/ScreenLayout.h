#pragma once
// Where the low-resolution picture lands in the window for each scaling mode.
#include "engine/display/PixelScalingMode.h"
#include "Point.h"
#include "Rectangle.h"

#include <optional>

namespace Zividuz::Engine {

struct ScreenLayout {
    // The whole-number scale that fits the window, at least 1.
    int pixelScale = 1;
    // The aspect-correct fit of the picture into the window.
    Framework::Point fit;
    // Where the picture lands in the window.
    Framework::Rectangle targetRect;
    // The size of the television filter's second pass (CRT_EFFECT only).
    Framework::Rectangle outTargetRect;

    // Nothing when a side of the window or of the picture is not positive (a minimised window).
    static std::optional<ScreenLayout> Compute(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight,
                                               PixelScalingMode mode);
    // A window position in picture pixels (a point at the bottom-right corner of the target
    // gives the picture's size); (0, 0) while the target is empty.
    static Framework::Point ToPixels(Framework::Point window, const Framework::Rectangle& targetRect, int pixelWidth,
                                     int pixelHeight);
};

} // namespace Zividuz::Engine
