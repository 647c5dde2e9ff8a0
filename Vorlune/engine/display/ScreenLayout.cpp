/*
 * Works out the rectangle the picture fills in the window and maps window positions back into
 * picture pixels. Compute first finds which side limits the picture, then picks the size for the
 * mode and centres it. ToPixels takes the resulting targetRect, so both directions agree on the
 * same placement.
 */
#include "engine/display/ScreenLayout.h"

#include "NumericCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zividuz::Engine {

using Framework::SaturatingCast;

std::optional<ScreenLayout> ScreenLayout::Compute(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight,
                                                  PixelScalingMode mode)
{
    if (windowWidth <= 0 || windowHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    const int W = windowWidth, H = windowHeight;
    const double ratio = static_cast<double>(pixelWidth) / static_cast<double>(pixelHeight);
    ScreenLayout layout;
    int scale;
    // The window is narrower than the picture's shape, so its width decides. A 640 x 320 picture
    // in a 1920 x 1200 window has ratio 2 and would need 2400 across, so the fit is 1920 x 960 and
    // the scale 3.
    if (H * ratio > W) {
        layout.fit = {W, SaturatingCast<int>(std::ceil(W / ratio))};
        scale = W / pixelWidth;
    } else {
        layout.fit = {SaturatingCast<int>(std::ceil(H * ratio)), H};
        scale = H / pixelHeight;
    }
    // A window smaller than the picture divides to 0. Raised to 1, the crisp picture overhangs and
    // its origin turns negative: 640 wide in 320 starts at -160.
    layout.pixelScale = scale <= 1 ? 1 : scale;

    Framework::Point size;
    switch (mode) {
    case PixelScalingMode::CRISPY_PIXELS:
        size = {pixelWidth * layout.pixelScale, pixelHeight * layout.pixelScale};
        break;
    case PixelScalingMode::STRETCHED_PIXELS: {
        // The full window height, unless the picture would then be wider than the window.
        const int64_t width = int64_t{H} * pixelWidth / pixelHeight;
        size = width <= W ? Framework::Point{static_cast<int>(width), H} : layout.fit;
        break;
    }
    case PixelScalingMode::CRT_EFFECT:
        layout.outTargetRect = {0, 0, static_cast<int>(std::min<int64_t>(layout.fit.X, int64_t{2} * pixelWidth)),
                                static_cast<int>(std::min<int64_t>(layout.fit.Y, int64_t{2} * pixelHeight))};
        size = layout.fit;
        break;
    }
    layout.targetRect = {(W - size.X) / 2, (H - size.Y) / 2, size.X, size.Y};
    return layout;
}

Framework::Point ScreenLayout::ToPixels(Framework::Point window, const Framework::Rectangle& targetRect,
                                        int pixelWidth, int pixelHeight)
{
    if (targetRect.Width <= 0 || targetRect.Height <= 0)
        return {0, 0};
    // The product is 64-bit so it cannot overflow. Positions outside the target are not clamped
    // and can come out negative or beyond the picture.
    return {static_cast<int>(int64_t{window.X - targetRect.X} * pixelWidth / targetRect.Width),
            static_cast<int>(int64_t{window.Y - targetRect.Y} * pixelHeight / targetRect.Height)};
}

} // namespace Zividuz::Engine
