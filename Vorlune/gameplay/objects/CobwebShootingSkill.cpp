#include "gameplay/objects/CobwebShootingSkill.h"

namespace Zividuz::Gameplay::Objects {

CobwebShootingSkill::CobwebShootingSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::COBWEB_SHOOTING, false)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void CobwebShootingSkill::Update(Engine::Controller*, bool, bool) {}

void CobwebShootingSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
