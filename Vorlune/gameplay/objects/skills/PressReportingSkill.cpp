/*
 * Logs one console line when the trigger goes down, using isTriggered to stay quiet until it is
 * released.
 */
#include "gameplay/objects/skills/PressReportingSkill.h"

#include "engine/output/Out.h"
#include "engine/text/EnumPref.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"

namespace Zividuz::Gameplay::Objects {

PressReportingSkill::PressReportingSkill(IMonsterWorld& world, Zividuz& parent, SkillUpgradeType type,
                                         std::string_view report)
    : MonsterSkill(world, parent, type, false), report(report)
{
}

void PressReportingSkill::Update(Engine::Controller*, bool trigger, bool)
{
    if (!trigger) {
        // Release arms the next report.
        isTriggered = false;
        return;
    }
    if (isTriggered)
        return;
    Engine::Out::Log(Engine::EnumPref::ToPreferredString(upgradeType), "level",
                     parent->SkillLevels()->GetSkillLevel(upgradeType), report);
    // Set after the log, so if GetSkillLevel throws, the press still counts as unreported and the
    // next Update tries again.
    isTriggered = true;
}

void PressReportingSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
