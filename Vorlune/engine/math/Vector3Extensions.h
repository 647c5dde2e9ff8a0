#pragma once
#include "Vector3.h"

#include <cmath>

namespace Zividuz::Engine {

class Vector3Extensions {
public:
    // A zero or non-finite vector gives (1, 0, 0) instead of NaN.
    static Framework::Vector3 SafeNormalize(Framework::Vector3 a) noexcept
    {
        const float inv = 1.0f / std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
        if (std::isinf(inv) || std::isnan(inv) || inv == 0.0f) // inv 0: an infinite length
            return {1.0f, 0.0f, 0.0f};
        return {a.X * inv, a.Y * inv, a.Z * inv};
    }
};

} // namespace Zividuz::Engine
