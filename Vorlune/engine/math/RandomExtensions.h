#pragma once
// Float and unit-circle draws. Each member draws from the generator in the order stated,
// which is part of every seeded sequence.
#include "engine/math/EngineRandom.h"
#include "Vector2.h"

namespace Zividuz::Engine {

class RandomExtensions {
public:
    static float NextFloat(EngineRandom& r) { return static_cast<float>(r.Sample()); }
    static float NextFloatRange(EngineRandom& r, float min, float max)
    {
        return static_cast<float>(r.Sample()) * (max - min) + min;
    }
    static Framework::Vector2 OnUnitCircle(EngineRandom& r);
    // Angle first, then a uniform radius (no square root: points gather toward the centre).
    static Framework::Vector2 InsideUnitCircle(EngineRandom& r);
};

} // namespace Zividuz::Engine
