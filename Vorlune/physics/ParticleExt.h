#pragma once
#include <span>
#include <vector>

#include "Vector2.h"

namespace Zividuz::Physics {

class PhysicalPoint;

class ParticleExt {
public:
    // The points' positions in order; throws at the first point handed to the collision thread.
    static std::vector<Framework::Vector2> ToVector2Array(std::span<PhysicalPoint* const> points);
};

} // namespace Zividuz::Physics
