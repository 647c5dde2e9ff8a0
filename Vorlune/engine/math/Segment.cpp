/*
 * Checks whether two segments join the same points in opposite directions, by matching each start
 * with the other's end.
 */
#include "engine/math/Segment.h"

#include <cmath>

namespace Zividuz::Engine {

bool Segment::IsSimilar(const Segment& other) const noexcept
{
    // Far below the float spacing at ordinary coordinates, so there the match is in effect exact.
    constexpr float eps = 1e-20f;
    return std::fabs(start.X - other.end.X) < eps && std::fabs(start.Y - other.end.Y) < eps &&
           std::fabs(end.X - other.start.X) < eps && std::fabs(end.Y - other.start.Y) < eps;
}

} // namespace Zividuz::Engine
