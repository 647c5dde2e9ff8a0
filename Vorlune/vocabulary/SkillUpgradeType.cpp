/*
 * Describes the skill upgrades to reflection, where several names can share one value. The type is
 * marked as using preferred names, and EnumPrefAttribute then marks one name for each value from 0
 * to 14. The class-slot names and the MIN_ names are described without the mark.
 */
#include "vocabulary/SkillUpgradeType.h"

#include "VorluneModule.h"
#include "engine/text/EnumPref.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<SkillUpgradeType>& type)
{
    using Engine::EnumPrefAttribute;
    using S = SkillUpgradeType;
    type.Name("Zividuz.Gameplay.Objects.SkillUpgradeType", vorluneModule).Mark<Engine::EnumPrefEnableAttribute>();
    // Unmarked, but -1 has no other name to choose from.
    type.Enumerator("NONE", S::NONE);
    type.Enumerator("MORPHING_IN_WATER", S::MORPHING_IN_WATER).Mark<EnumPrefAttribute>();
    type.Enumerator("ENERGY_UNITS", S::ENERGY_UNITS).Mark<EnumPrefAttribute>();
    type.Enumerator("FIRE_RESISTANCE", S::FIRE_RESISTANCE).Mark<EnumPrefAttribute>();
    type.Enumerator("IMPERSONATION", S::IMPERSONATION).Mark<EnumPrefAttribute>();
    type.Enumerator("ECHOLOCATION", S::ECHOLOCATION).Mark<EnumPrefAttribute>();
    type.Enumerator("GRAB", S::GRAB).Mark<EnumPrefAttribute>();
    // Slots pair up by class, defensive on the even value and offensive on the odd one; each has a
    // marked skill name below, as 7 is both INFILTRATOR_OFFENSIVE and COBWEB_SHOOTING.
    type.Enumerator("INFILTRATOR_DEFENSIVE", S::INFILTRATOR_DEFENSIVE);
    type.Enumerator("INFILTRATOR_OFFENSIVE", S::INFILTRATOR_OFFENSIVE);
    type.Enumerator("ENFORCER_DEFENSIVE", S::ENFORCER_DEFENSIVE);
    type.Enumerator("ENFORCER_OFFENSIVE", S::ENFORCER_OFFENSIVE);
    type.Enumerator("EXTERMINATOR_DEFENSIVE", S::EXTERMINATOR_DEFENSIVE);
    type.Enumerator("EXTERMINATOR_OFFENSIVE", S::EXTERMINATOR_OFFENSIVE);
    type.Enumerator("BEHEMOTH_DEFENSIVE", S::BEHEMOTH_DEFENSIVE);
    type.Enumerator("BEHEMOTH_OFFENSIVE", S::BEHEMOTH_OFFENSIVE);
    type.Enumerator("COUNT", S::COUNT).Mark<EnumPrefAttribute>();
    type.Enumerator("LIGHT_BENDING", S::LIGHT_BENDING).Mark<EnumPrefAttribute>();
    type.Enumerator("COBWEB_SHOOTING", S::COBWEB_SHOOTING).Mark<EnumPrefAttribute>();
    type.Enumerator("SPIKE_ARMOR", S::SPIKE_ARMOR).Mark<EnumPrefAttribute>();
    type.Enumerator("DASH", S::DASH).Mark<EnumPrefAttribute>();
    type.Enumerator("KERATOSIS", S::KERATOSIS).Mark<EnumPrefAttribute>();
    type.Enumerator("TENTACLE_VORTEX", S::TENTACLE_VORTEX).Mark<EnumPrefAttribute>();
    type.Enumerator("ATOMIC_BREATH", S::ATOMIC_BREATH).Mark<EnumPrefAttribute>();
    type.Enumerator("TAIL_ARMOR", S::TAIL_ARMOR).Mark<EnumPrefAttribute>();
    // Each MIN_ name is the first slot of its class, so the enforcer has 8 and 9, and the value 8
    // has three names: ENFORCER_DEFENSIVE, SPIKE_ARMOR and MIN_ENFORCER.
    type.Enumerator("MIN_INFILTRATOR", S::MIN_INFILTRATOR);
    type.Enumerator("MIN_ENFORCER", S::MIN_ENFORCER);
    type.Enumerator("MIN_EXTERMINATOR", S::MIN_EXTERMINATOR);
    type.Enumerator("MIN_BEHEMOTH", S::MIN_BEHEMOTH);
}

namespace {
const Reflection::Registration<SkillUpgradeType> registration;
}

} // namespace Zividuz::Gameplay::Objects
