#include "gameplay/objects/DashSkill.h"

namespace Zividuz::Gameplay::Objects {

DashSkill::DashSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::DASH, true)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void DashSkill::Update(Engine::Controller*, bool, bool) {}

void DashSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
