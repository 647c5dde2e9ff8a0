#include "gameplay/world/GameKinds.h"

#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/objects/mechanisms/Portal.h"
#include "gameplay/objects/props/Obstacle.h"

#include <typeinfo>

namespace Zividuz::Gameplay {

namespace {

// Exactly the class, as the skills ask: an object built on an obstacle answers for itself.
Objects::Obstacle* ExactObstacle(Engine::GameObject& o)
{
    return typeid(o) == typeid(Objects::Obstacle) ? static_cast<Objects::Obstacle*>(&o) : nullptr;
}

GameGrabbedKinds grabbed;
GameVictimKinds victims;

} // namespace

bool GameGrabbedKinds::IsPortal(const Engine::GameObject& o, bool& isAutomatic, Framework::Vector2& automaticDirection)
{
    if (typeid(o) != typeid(Objects::Portal))
        return false;
    const auto& portal = static_cast<const Objects::Portal&>(o);
    isAutomatic = portal.get_DisplayHint();
    automaticDirection = portal.AutomaticDirection();
    return true;
}

bool GameGrabbedKinds::PullObstacle(Engine::GameObject& o, Objects::Zividuz& creature, Physics::Body& body,
                                    Framework::Vector2 aimDelta)
{
    Objects::Obstacle* obstacle = ExactObstacle(o);
    if (obstacle)
        obstacle->Pull(creature, body, aimDelta);
    return obstacle != nullptr;
}

Physics::Body* GameGrabbedKinds::CorpseClosestPart(Engine::GameObject&, Framework::Vector2) { return nullptr; }

bool GameVictimKinds::UnattachByTentacleVortex(Engine::GameObject& o, Objects::Zividuz& creature,
                                               Framework::Vector2 force, Physics::Body& body)
{
    Objects::Obstacle* obstacle = ExactObstacle(o);
    if (obstacle)
        obstacle->UnattachByTentacleVortex(creature, force, body);
    if (typeid(o) == typeid(Objects::PlainDoor)) {
        static_cast<Objects::PlainDoor&>(o).UnattachByTentacleVortex(creature, force, body);
        return true;
    }
    return obstacle != nullptr;
}

GameVictimKinds::Corpse GameVictimKinds::CorpseOf(Engine::GameObject&) { return {}; }

void GameVictimKinds::CutInHalf(Engine::GameObject&) {}

void InstallGameKinds()
{
    Objects::GrabSkill::kinds = &grabbed;
    Objects::TentacleVortexSkill::kinds = &victims;
}

} // namespace Zividuz::Gameplay
