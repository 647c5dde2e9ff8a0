/*
 * Describes the six plant sprite classes to reflection, GRASS at 0 to SPRUCE_SNOW at 5. Each
 * string is tied to its enumerator directly, so the order of these calls doesn't decide the
 * values.
 */
#include "vocabulary/SimplePlantSpriteClass.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<SimplePlantSpriteClass>& type)
{
    using E = SimplePlantSpriteClass;
    type.Name("Zividuz.Gameplay.Objects.SimplePlantSpriteClass", vorluneModule);
    type.Enumerator("GRASS", E::GRASS);
    type.Enumerator("ROOTS", E::ROOTS);
    type.Enumerator("DRY_PLANTS", E::DRY_PLANTS);
    type.Enumerator("DRY_GRASS", E::DRY_GRASS);
    type.Enumerator("SPRUCE", E::SPRUCE);
    type.Enumerator("SPRUCE_SNOW", E::SPRUCE_SNOW);
}

namespace {
const Reflection::Registration<SimplePlantSpriteClass> registration;
}

} // namespace Zividuz::Gameplay::Objects
