/*
 * Lists the ways the picture can be scaled and gives each its name as text.
 */
#pragma once
#include <cstdint>
#include <string_view>

namespace Zividuz::Engine {

// How the finished low-resolution picture reaches the window.
enum class PixelScalingMode : int32_t { CRISPY_PIXELS = 0, STRETCHED_PIXELS = 1, CRT_EFFECT = 2 };

constexpr std::string_view PixelScalingModeName(PixelScalingMode mode)
{
    switch (mode) {
    case PixelScalingMode::CRISPY_PIXELS: return "CRISPY_PIXELS";
    case PixelScalingMode::STRETCHED_PIXELS: return "STRETCHED_PIXELS";
    case PixelScalingMode::CRT_EFFECT: return "CRT_EFFECT";
    }
    // Reached by a number cast to the enum that matches none of its three values.
    return "";
}

} // namespace Zividuz::Engine
