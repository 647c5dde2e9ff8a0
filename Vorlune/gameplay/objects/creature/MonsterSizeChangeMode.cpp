/*
 * Describes MonsterSizeChangeMode to the reflection system by full name, module and enumerators,
 * and instantiates its registration.
 */
#include "gameplay/objects/creature/MonsterSizeChangeMode.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<MonsterSizeChangeMode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterSizeChangeMode", vorluneModule);
    // Written by hand: an enumerator added to the header needs its line here.
    type.Enumerator("NO_CHANGE", MonsterSizeChangeMode::NO_CHANGE);
    type.Enumerator("GROWTH", MonsterSizeChangeMode::GROWTH);
    type.Enumerator("DAMAGE", MonsterSizeChangeMode::DAMAGE);
}

namespace {
const Reflection::Registration<MonsterSizeChangeMode> registration;
}

} // namespace Zividuz::Gameplay::Objects
