/*
 * Describes ArmorType to the reflection layer under its full dotted name and holds the
 * registration object for it.
 */
#include "vocabulary/ArmorType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<ArmorType>& type)
{
    using E = ArmorType;
    type.Name("Zividuz.Gameplay.Objects.ArmorType", vorluneModule);
    type.Enumerator("NONE", E::NONE);
    type.Enumerator("HAZMAT", E::HAZMAT);
    type.Enumerator("FLAMETHROWER", E::FLAMETHROWER);
    type.Enumerator("SWAT", E::SWAT);
    type.Enumerator("SWAT_SHOTGUN", E::SWAT_SHOTGUN);
    type.Enumerator("PARKA", E::PARKA);
}

namespace {
// The unnamed namespace keeps this object local, so other files can reuse the name registration.
const Reflection::Registration<ArmorType> registration;
}

} // namespace Zividuz::Gameplay::Objects
