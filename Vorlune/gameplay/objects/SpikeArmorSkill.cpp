#include "gameplay/objects/SpikeArmorSkill.h"

namespace Zividuz::Gameplay::Objects {

SpikeArmorSkill::SpikeArmorSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::SPIKE_ARMOR, true)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void SpikeArmorSkill::Update(Engine::Controller*, bool, bool) {}

void SpikeArmorSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
