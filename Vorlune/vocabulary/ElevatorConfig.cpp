/*
 * Supplies the reflection names of the three elevator layouts; the strings must be edited by hand
 * if an enumerator is renamed and the names should still match.
 */
#include "vocabulary/ElevatorConfig.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<ElevatorConfig>& type)
{
    using E = ElevatorConfig;
    type.Name("Zividuz.Gameplay.Objects.ElevatorConfig", vorluneModule);
    type.Enumerator("LEFT_CLOSED", E::LEFT_CLOSED);
    type.Enumerator("RIGHT_CLOSED", E::RIGHT_CLOSED);
    type.Enumerator("FULLY_OPEN", E::FULLY_OPEN);
}

namespace {
const Reflection::Registration<ElevatorConfig> registration;
}

} // namespace Zividuz::Gameplay::Objects
