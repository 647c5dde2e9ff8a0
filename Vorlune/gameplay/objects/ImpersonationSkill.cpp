#include "gameplay/objects/ImpersonationSkill.h"

namespace Zividuz::Gameplay::Objects {

ImpersonationSkill::ImpersonationSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::IMPERSONATION, false)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void ImpersonationSkill::Update(Engine::Controller*, bool, bool) {}

void ImpersonationSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
