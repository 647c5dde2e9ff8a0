/*
 * Names Body for reflection as Zividuz.Physics.Body, inside the module given by vorluneModule.
 */
#include "physics/BodyDescription.h"

#include "VorluneModule.h"
#include "physics/Body.h"

#include "TypeBuilder.h"

namespace Zividuz::Physics {

void DescribeType(Reflection::TypeBuilder<Body>& type) { type.Name("Zividuz.Physics.Body", vorluneModule); }

} // namespace Zividuz::Physics
