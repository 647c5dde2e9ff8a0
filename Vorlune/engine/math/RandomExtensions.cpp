/*
 * Turns generator samples into points by scaling one to an angle in radians and taking its cosine
 * and sine.
 */
#include "engine/math/RandomExtensions.h"

#include <cmath>

namespace Zividuz::Engine {

Framework::Vector2 RandomExtensions::OnUnitCircle(EngineRandom& r)
{
    const float angle = static_cast<float>(r.Sample() * 6.283185307179586);
    return {std::cos(angle), std::sin(angle)};
}

Framework::Vector2 RandomExtensions::InsideUnitCircle(EngineRandom& r)
{
    const float angle = static_cast<float>(r.Sample() * 6.283185307179586);
    // Drawn in its own statement to fix the order; swapping the draws would change seeded results.
    const float radius = static_cast<float>(r.Sample());
    return Framework::Vector2(std::cos(angle), std::sin(angle)) * radius;
}

} // namespace Zividuz::Engine
