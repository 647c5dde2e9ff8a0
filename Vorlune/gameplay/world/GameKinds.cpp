/*
 * Answers the grab, vortex and cobweb skills' questions about objects they treat apart. Three
 * file-scope objects hold the answers, and InstallGameKinds hands their addresses to the skill
 * classes' static pointers. Obstacles, plain doors, portals and corpse parts are recognised by
 * exact class, so a derived class does not match. Corpse questions about a victim go through one
 * lookup that accepts either a character or a corpse part.
 */
#include "gameplay/world/GameKinds.h"

#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/humans/GameNetKinds.h"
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

// A character's corpse, or the parent corpse of a corpse part.
Objects::Corpse* CorpseFor(Engine::GameObject& o)
{
    // A part answers with its parent's state, so hitting any one part counts as hitting the whole
    // corpse. A null parent reads as no corpse.
    if (typeid(o) == typeid(Objects::Corpse::Part))
        return static_cast<Objects::Corpse::Part&>(o).parentCorpse;
    if (o.Is(Engine::Interface::CHARACTER) && o.get__Character_HasCorpse())
        return o.get__Character_Corpse();
    return nullptr;
}

GameGrabbedKinds grabbed;
GameVictimKinds victims;
Objects::GameNetKinds nets;

} // namespace

bool GameGrabbedKinds::IsPortal(const Engine::GameObject& o, bool& isAutomatic, Framework::Vector2& automaticDirection)
{
    if (typeid(o) != typeid(Objects::Portal))
        return false;
    // The outputs are written only for a portal; on false the caller's values stay as they were.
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

Physics::Body* GameGrabbedKinds::CorpseClosestPart(Engine::GameObject& character, Framework::Vector2 point)
{
    if (!character.Is(Engine::Interface::CHARACTER) || !character.get__Character_HasCorpse())
        return nullptr;
    Objects::Corpse* corpse = character.get__Character_Corpse();
    return corpse ? corpse->_Impaleable_GetClosestPart(point) : nullptr;
}

bool GameVictimKinds::UnattachByTentacleVortex(Engine::GameObject& o, Objects::Zividuz& creature,
                                               Framework::Vector2 force, Physics::Body& body)
{
    Objects::Obstacle* obstacle = ExactObstacle(o);
    if (obstacle)
        obstacle->UnattachByTentacleVortex(creature, force, body);
    // An object has one exact class, so at most one of the two branches acts on it. True means one
    // of them did.
    if (typeid(o) == typeid(Objects::PlainDoor)) {
        static_cast<Objects::PlainDoor&>(o).UnattachByTentacleVortex(creature, force, body);
        return true;
    }
    return obstacle != nullptr;
}

GameVictimKinds::Corpse GameVictimKinds::CorpseOf(Engine::GameObject& o)
{
    Objects::Corpse* corpse = CorpseFor(o);
    if (!corpse)
        return {};
    return {true, corpse->IsDevourable(), corpse->get_IsCutInHalf()};
}

void GameVictimKinds::CutInHalf(Engine::GameObject& o)
{
    if (Objects::Corpse* corpse = CorpseFor(o))
        corpse->CutInHalf();
}

void InstallGameKinds()
{
    // The pointers refer to objects with static lifetime, so installing again for each new world
    // stores the same addresses.
    Objects::GrabSkill::kinds = &grabbed;
    Objects::TentacleVortexSkill::kinds = &victims;
    Objects::CobwebShootingSkill::kinds = &nets;
}

} // namespace Zividuz::Gameplay
