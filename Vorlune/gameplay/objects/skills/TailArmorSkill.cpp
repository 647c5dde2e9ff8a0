/*
 * Ties the press-reporting base to the TAIL_ARMOR upgrade and to its console text.
 */
#include "gameplay/objects/skills/TailArmorSkill.h"

namespace Zividuz::Gameplay::Objects {

TailArmorSkill::TailArmorSkill(IMonsterWorld& world, Zividuz& parent)
    : PressReportingSkill(world, parent, SkillUpgradeType::TAIL_ARMOR, "triggered - tail armor")
{
}

} // namespace Zividuz::Gameplay::Objects
