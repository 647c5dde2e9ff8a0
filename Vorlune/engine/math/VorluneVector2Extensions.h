#pragma once
#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Engine {

class VorluneVector2Extensions {
public:
    // Snapped down to a grid of 1/quantization.
    static Framework::Vector2 Quantize(Framework::Vector2 a, int32_t quantization) noexcept;
    // A zero or non-finite vector gives (1, 0) instead of NaN.
    static Framework::Vector2 SafeNormalize(Framework::Vector2 a) noexcept;
    static Framework::Vector2 ReturnFloor(Framework::Vector2 a) noexcept;
    // Halves go to the even neighbour.
    static Framework::Vector2 ReturnRound(Framework::Vector2 a) noexcept;
};

} // namespace Zividuz::Engine
