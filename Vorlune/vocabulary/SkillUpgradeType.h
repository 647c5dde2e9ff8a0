#pragma once
// The creature's skill upgrades. Values 6 to 13 have a class-slot name and a skill name; the
// skill names (and COUNT) are the preferred ones, used by level keys and debug output.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class SkillUpgradeType : int32_t {
    NONE = -1,
    MORPHING_IN_WATER = 0,
    ENERGY_UNITS = 1,
    FIRE_RESISTANCE = 2,
    IMPERSONATION = 3,
    ECHOLOCATION = 4,
    GRAB = 5,
    INFILTRATOR_DEFENSIVE = 6,
    INFILTRATOR_OFFENSIVE = 7,
    ENFORCER_DEFENSIVE = 8,
    ENFORCER_OFFENSIVE = 9,
    EXTERMINATOR_DEFENSIVE = 10,
    EXTERMINATOR_OFFENSIVE = 11,
    BEHEMOTH_DEFENSIVE = 12,
    BEHEMOTH_OFFENSIVE = 13,
    COUNT = 14,
    LIGHT_BENDING = 6,
    COBWEB_SHOOTING = 7,
    SPIKE_ARMOR = 8,
    DASH = 9,
    KERATOSIS = 10,
    TENTACLE_VORTEX = 11,
    ATOMIC_BREATH = 12,
    TAIL_ARMOR = 13,
    MIN_INFILTRATOR = 6,
    MIN_ENFORCER = 8,
    MIN_EXTERMINATOR = 10,
    MIN_BEHEMOTH = 12,
};

void DescribeType(Reflection::TypeBuilder<SkillUpgradeType>& type);

} // namespace Zividuz::Gameplay::Objects
