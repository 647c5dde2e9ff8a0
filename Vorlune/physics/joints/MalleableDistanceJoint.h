#pragma once
#include "physics/joints/DistanceJoint.h"

namespace Zividuz::Physics {

// A distance joint whose rest length yields: each step it moves a tenth of the way toward the
// measured length, within [original × minDeformation, original × maxDeformation].
class MalleableDistanceJoint : public DistanceJoint {
public:
    MalleableDistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, float minDeformation,
                           float maxDeformation);

    const float originalDistance;
    const float minDeformation;
    const float maxDeformation;

    void Update() override;
};

} // namespace Zividuz::Physics
