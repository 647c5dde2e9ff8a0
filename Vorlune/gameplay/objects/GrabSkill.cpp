#include "gameplay/objects/GrabSkill.h"

namespace Zividuz::Gameplay::Objects {

GrabSkill::GrabSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::GRAB, false)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void GrabSkill::Update(Engine::Controller*, bool, bool) {}

void GrabSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
