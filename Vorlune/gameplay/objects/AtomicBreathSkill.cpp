/*
 * Logs the atomic breath's current level once per press of its trigger and draws nothing.
 */
#include "gameplay/objects/AtomicBreathSkill.h"

#include "engine/output/Out.h"
#include "engine/text/EnumPref.h"
#include "gameplay/objects/MonsterSkillState.h"
#include "gameplay/objects/Zividuz.h"

namespace Zividuz::Gameplay::Objects {

AtomicBreathSkill::AtomicBreathSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::ATOMIC_BREATH, false)
{
}

void AtomicBreathSkill::Update(Engine::Controller*, bool trigger, bool)
{
    // Releasing re-arms the latch: over the calls true, true, false, true the message is logged
    // twice, on the first and the last.
    if (!trigger) {
        isTriggered = false;
        return;
    }
    if (isTriggered)
        return;
    Engine::Out::Log(Engine::EnumPref::ToPreferredString(upgradeType), "level",
                     parent->SkillLevels()->GetSkillLevel(upgradeType), "triggered - atomic breath");
    isTriggered = true;
}

void AtomicBreathSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
