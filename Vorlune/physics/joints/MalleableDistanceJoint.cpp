/*
 * Lets a distance joint creep by correcting the points first and moving its rest length
 * afterwards.
 */
#include "physics/joints/MalleableDistanceJoint.h"

#include <algorithm>

namespace Zividuz::Physics {

MalleableDistanceJoint::MalleableDistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b,
                                               float minDeformation, float maxDeformation)
    : DistanceJoint(system, a, b), originalDistance(distance), minDeformation(minDeformation),
      maxDeformation(maxDeformation)
{
}

void MalleableDistanceJoint::Update()
{
    if (!a || !b)
        return;
    DistanceJoint::Update();
    // Needs the currentLength just measured by the base. From rest 10 and length 14 the new rest
    // is 10.4, if the limits allow it.
    SetDistance(std::min(originalDistance * maxDeformation,
                         std::max(originalDistance * minDeformation, distance + (currentLength - distance) * 0.1f)));
}

} // namespace Zividuz::Physics
