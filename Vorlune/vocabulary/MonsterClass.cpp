/*
 * Describes the creature classes and their masks to reflection. The values combine a class in the
 * low four bits with DARK at 16, so DARK_ENFORCER is 16 + 3 = 19.
 */
#include "vocabulary/MonsterClass.h"

#include "VorluneModule.h"
#include "engine/text/EnumPref.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<MonsterClass>& type)
{
    using E = MonsterClass;
    // This mark applies to the type; no enumerator here carries one, and each value has a single
    // name.
    type.Name("Zividuz.Gameplay.Objects.MonsterClass", vorluneModule).Mark<Engine::EnumPrefEnableAttribute>();
    type.Enumerator("NONE", E::NONE);
    type.Enumerator("DEAD", E::DEAD);
    type.Enumerator("INFILTRATOR", E::INFILTRATOR);
    type.Enumerator("ENFORCER", E::ENFORCER);
    type.Enumerator("EXTERMINATOR", E::EXTERMINATOR);
    type.Enumerator("BEHEMOTH", E::BEHEMOTH);
    type.Enumerator("DARK", E::DARK);
    type.Enumerator("DARK_DEAD", E::DARK_DEAD);
    type.Enumerator("DARK_INFILTRATOR", E::DARK_INFILTRATOR);
    type.Enumerator("DARK_ENFORCER", E::DARK_ENFORCER);
    type.Enumerator("DARK_EXTERMINATOR", E::DARK_EXTERMINATOR);
    type.Enumerator("DARK_BEHEMOTH", E::DARK_BEHEMOTH);
    // From here on come masks: 19 & 15 gives 3, ENFORCER, while 19 & 240 gives 16, DARK; ANY joins
    // both masks, 15 + 240 = 255.
    type.Enumerator("NO_FLAVOR", E::NO_FLAVOR);
    type.Enumerator("FLAVOR", E::FLAVOR);
    type.Enumerator("ANY", E::ANY);
}

namespace {
const Reflection::Registration<MonsterClass> registration;
}

} // namespace Zividuz::Gameplay::Objects
