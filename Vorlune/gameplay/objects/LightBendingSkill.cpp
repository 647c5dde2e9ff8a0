#include "gameplay/objects/LightBendingSkill.h"

namespace Zividuz::Gameplay::Objects {

LightBendingSkill::LightBendingSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::LIGHT_BENDING, true)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void LightBendingSkill::Update(Engine::Controller*, bool, bool) {}

void LightBendingSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
