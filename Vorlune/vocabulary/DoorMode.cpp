/*
 * Makes the two door modes known to reflection by name, pairing each string with its enumerator
 * and declaring the enum's registration object.
 */
#include "vocabulary/DoorMode.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<DoorMode>& type)
{
    using E = DoorMode;
    type.Name("Zividuz.Gameplay.Objects.DoorMode", vorluneModule);
    type.Enumerator("CLOSE_TO_CEILING", E::CLOSE_TO_CEILING);
    type.Enumerator("CLOSE_TO_FLOOR", E::CLOSE_TO_FLOOR);
}

namespace {
const Reflection::Registration<DoorMode> registration;
}

} // namespace Zividuz::Gameplay::Objects
