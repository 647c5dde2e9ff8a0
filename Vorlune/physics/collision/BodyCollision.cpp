/*
 * Computes a contact's impact point from a's position at call time.
 */
#include "physics/collision/BodyCollision.h"

#include "physics/Body.h"

namespace Zividuz::Physics {

Framework::Vector2 BodyCollision::ImpactPoint() const { return a->center->Position() + positionDifference; }

} // namespace Zividuz::Physics
