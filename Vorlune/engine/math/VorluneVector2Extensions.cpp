/*
 * Rounds vectors component by component, to a chosen grid or to whole numbers.
 */
#include "engine/math/VorluneVector2Extensions.h"

#include <cmath>

namespace Zividuz::Engine {

using Framework::Vector2;

Vector2 VorluneVector2Extensions::Quantize(Vector2 a, int32_t quantization) noexcept
{
    const float q = static_cast<float>(quantization);
    const float inv = 1.0f / q;
    // With quantization 4, 1.3 becomes floor(5.2) / 4 = 1.25, and -1.3 becomes floor(-5.2) / 4 =
    // -1.5.
    return {std::floor(q * a.X) * inv, std::floor(q * a.Y) * inv};
}

Vector2 VorluneVector2Extensions::ReturnFloor(Vector2 a) noexcept
{
    return {std::floor(a.X), std::floor(a.Y)};
}

Vector2 VorluneVector2Extensions::ReturnRound(Vector2 a) noexcept
{
    return {std::nearbyint(a.X), std::nearbyint(a.Y)}; // the default rounding mode is to-nearest-even
}

} // namespace Zividuz::Engine
