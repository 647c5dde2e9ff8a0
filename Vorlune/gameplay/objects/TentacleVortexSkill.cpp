#include "gameplay/objects/TentacleVortexSkill.h"

namespace Zividuz::Gameplay::Objects {

TentacleVortexSkill::TentacleVortexSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::TENTACLE_VORTEX, true)
{
}

// The skill's behaviour is not built yet: it keeps the base's icons and does nothing.
void TentacleVortexSkill::Update(Engine::Controller*, bool, bool) {}

void TentacleVortexSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

} // namespace Zividuz::Gameplay::Objects
