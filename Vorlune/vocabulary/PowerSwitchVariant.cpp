/*
 * Pairs the four power switch variants with their reflection names, SLIDE at 0 through DERELICT at
 * 3, and holds the registration object for the enum.
 */
#include "vocabulary/PowerSwitchVariant.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<PowerSwitchVariant>& type)
{
    using E = PowerSwitchVariant;
    type.Name("Zividuz.Gameplay.Objects.PowerSwitchVariant", vorluneModule);
    type.Enumerator("SLIDE", E::SLIDE);
    type.Enumerator("LEVER", E::LEVER);
    type.Enumerator("DETONATOR", E::DETONATOR);
    type.Enumerator("DERELICT", E::DERELICT);
}

namespace {
const Reflection::Registration<PowerSwitchVariant> registration;
}

} // namespace Zividuz::Gameplay::Objects
