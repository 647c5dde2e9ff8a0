/*
 * Compares two ray hits and finds the nearest in a list.
 */
#include "physics/RaycastResult.h"

#include <cmath>

namespace Zividuz::Physics {

bool RaycastResult::Equals(const RaycastResult& other) const
{
    // NaN is unequal even to itself, so without the second test a hit with a NaN distance would
    // never equal its own copy.
    const bool sameDistance =
        sqrDistance == other.sqrDistance || (std::isnan(sqrDistance) && std::isnan(other.sqrDistance));
    return point == other.point && normal == other.normal && sameDistance && body == other.body;
}

RaycastResult RaycastResult::ChooseClosest(std::span<const RaycastResult> results)
{
    if (results.empty())
        return {};
    const RaycastResult* best = &results[0];
    for (const RaycastResult& r : results.subspan(1))
        if (r.sqrDistance < best->sqrDistance)
            best = &r;
    return *best;
}

} // namespace Zividuz::Physics
