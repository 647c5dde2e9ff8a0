/*
 * Copies point positions into a new vector, reserved up front to avoid regrowth; the pointers are
 * dereferenced, so none may be null.
 */
#include "physics/ParticleExt.h"

#include "physics/PhysicalPoint.h"

namespace Zividuz::Physics {

std::vector<Framework::Vector2> ParticleExt::ToVector2Array(std::span<PhysicalPoint* const> points)
{
    std::vector<Framework::Vector2> result;
    result.reserve(points.size());
    for (const PhysicalPoint* p : points)
        result.push_back(p->Position());
    return result;
}

} // namespace Zividuz::Physics
