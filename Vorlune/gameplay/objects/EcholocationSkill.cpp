#include "gameplay/objects/EcholocationSkill.h"

namespace Zividuz::Gameplay::Objects {

EcholocationSkill::EcholocationSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::ECHOLOCATION, false)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void EcholocationSkill::Update(Engine::Controller*, bool, bool) {}

void EcholocationSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
