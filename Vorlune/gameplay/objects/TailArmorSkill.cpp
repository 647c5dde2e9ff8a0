/*
 * Writes one console line for each press of the skill's trigger and draws nothing. Update compares
 * the trigger with isTriggered, which remembers the press between steps.
 */
#include "gameplay/objects/TailArmorSkill.h"

#include "engine/output/Out.h"
#include "engine/text/EnumPref.h"
#include "gameplay/objects/MonsterSkillState.h"
#include "gameplay/objects/Zividuz.h"

namespace Zividuz::Gameplay::Objects {

TailArmorSkill::TailArmorSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::TAIL_ARMOR, false)
{
}

void TailArmorSkill::Update(Engine::Controller*, bool trigger, bool)
{
    if (!trigger) {
        isTriggered = false;
        return;
    }
    // A trigger held for five steps logs on the first only; it has to be released for a step
    // before it logs again.
    if (isTriggered)
        return;
    Engine::Out::Log(Engine::EnumPref::ToPreferredString(upgradeType), "level",
                     parent->SkillLevels()->GetSkillLevel(upgradeType), "triggered - tail armor");
    isTriggered = true;
}

void TailArmorSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
