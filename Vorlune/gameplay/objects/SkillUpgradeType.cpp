/*
 * Lists the names and numbers of the skill enum for the engine's text conversion. Numbers 6 to 13
 * carry more than one name, a class slot and a concrete skill, and the flag in each row tells
 * which name is marked for that number. Each value from 0 to 14 has exactly one marked name, so a
 * new alias has to come in unmarked.
 */
#include "gameplay/objects/SkillUpgradeType.h"

namespace Zividuz::Engine {

// Value 6 appears as INFILTRATOR_DEFENSIVE, LIGHT_BENDING and MIN_INFILTRATOR, and only
// LIGHT_BENDING is marked.
const EnumPrefType& EnumPrefDescription<Gameplay::Objects::SkillUpgradeType>::Type()
{
    // Declaration order, with the EnumPref marks.
    static const EnumPrefType type{
        true,
        {
            {"NONE", -1, false},
            {"MORPHING_IN_WATER", 0, true},
            {"ENERGY_UNITS", 1, true},
            {"FIRE_RESISTANCE", 2, true},
            {"IMPERSONATION", 3, true},
            {"ECHOLOCATION", 4, true},
            {"GRAB", 5, true},
            {"INFILTRATOR_DEFENSIVE", 6, false},
            {"INFILTRATOR_OFFENSIVE", 7, false},
            {"ENFORCER_DEFENSIVE", 8, false},
            {"ENFORCER_OFFENSIVE", 9, false},
            {"EXTERMINATOR_DEFENSIVE", 10, false},
            {"EXTERMINATOR_OFFENSIVE", 11, false},
            {"BEHEMOTH_DEFENSIVE", 12, false},
            {"BEHEMOTH_OFFENSIVE", 13, false},
            {"COUNT", 14, true},
            {"LIGHT_BENDING", 6, true},
            {"COBWEB_SHOOTING", 7, true},
            {"SPIKE_ARMOR", 8, true},
            {"DASH", 9, true},
            {"KERATOSIS", 10, true},
            {"TENTACLE_VORTEX", 11, true},
            {"ATOMIC_BREATH", 12, true},
            {"TAIL_ARMOR", 13, true},
            {"MIN_INFILTRATOR", 6, false},
            {"MIN_ENFORCER", 8, false},
            {"MIN_EXTERMINATOR", 10, false},
            {"MIN_BEHEMOTH", 12, false},
        },
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return type;
}

} // namespace Zividuz::Engine
