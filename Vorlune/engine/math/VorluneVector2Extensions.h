#pragma once
#include "Vector2.h"

#include <cmath>
#include <cstdint>

namespace Zividuz::Engine {

class VorluneVector2Extensions {
public:
    // Snapped down to a grid of 1/quantization.
    static Framework::Vector2 Quantize(Framework::Vector2 a, int32_t quantization) noexcept;
    // A zero or non-finite vector gives (1, 0) instead of NaN.
    static Framework::Vector2 SafeNormalize(Framework::Vector2 a) noexcept
    {
        const float inv = 1.0f / std::sqrt(a.X * a.X + a.Y * a.Y);
        // An infinite length gives inv 0, which would turn the infinite component into NaN.
        if (std::isinf(inv) || std::isnan(inv) || inv == 0.0f)
            return {1.0f, 0.0f};
        return {a.X * inv, a.Y * inv};
    }
    static Framework::Vector2 ReturnFloor(Framework::Vector2 a) noexcept;
    // Halves go to the even neighbour.
    static Framework::Vector2 ReturnRound(Framework::Vector2 a) noexcept;
};

} // namespace Zividuz::Engine
