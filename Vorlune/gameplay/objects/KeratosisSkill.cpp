#include "gameplay/objects/KeratosisSkill.h"

namespace Zividuz::Gameplay::Objects {

KeratosisSkill::KeratosisSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::KERATOSIS, true)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void KeratosisSkill::Update(Engine::Controller*, bool, bool) {}

void KeratosisSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
