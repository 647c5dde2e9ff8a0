#pragma once
#include "Vector2.h"

#include <cmath>

namespace Zividuz::Engine {

class Vector2Extensions {
public:
    static constexpr float Cross(Framework::Vector2 a, Framework::Vector2 b) noexcept { return a.X * b.Y - a.Y * b.X; }
    // The product of a and b as complex numbers: b rotated and scaled by a.
    static constexpr Framework::Vector2 ComplexMul(Framework::Vector2 a, Framework::Vector2 b) noexcept
    {
        return {a.X * b.X - a.Y * b.Y, a.X * b.Y + b.X * a.Y};
    }
    // a shortened to maxLength when longer.
    static Framework::Vector2 Clamp(Framework::Vector2 a, float maxLength) noexcept
    {
        const float length = a.Length();
        return length > maxLength ? a * (maxLength / length) : a;
    }
};

} // namespace Zividuz::Engine
