/*
 * Names the two flood gate positions for reflection and holds the enum's registration object,
 * which nothing else in this file refers to.
 */
#include "vocabulary/FloodGateMode.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<FloodGateMode>& type)
{
    using E = FloodGateMode;
    type.Name("Zividuz.Gameplay.Objects.FloodGateMode", vorluneModule);
    type.Enumerator("HORIZONTAL", E::HORIZONTAL);
    type.Enumerator("VERTICAL", E::VERTICAL);
}

namespace {
const Reflection::Registration<FloodGateMode> registration;
}

} // namespace Zividuz::Gameplay::Objects
