/*
 * Passes the upgrade type and the console text to PressReportingSkill, whose code does the rest.
 */
#include "gameplay/objects/skills/AtomicBreathSkill.h"

namespace Zividuz::Gameplay::Objects {

AtomicBreathSkill::AtomicBreathSkill(IMonsterWorld& world, Zividuz& parent)
    : PressReportingSkill(world, parent, SkillUpgradeType::ATOMIC_BREATH, "triggered - atomic breath")
{
}

} // namespace Zividuz::Gameplay::Objects
