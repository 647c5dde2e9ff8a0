/*
 * Answers the follow target's position and chamber queries from the level's initCamPosition, read
 * at each call, so a marker moves whenever that field changes.
 */
#include "engine/services/IEngine.h"
#include "engine/objects/Interface.h"
#include "gameplay/world/WorldPlayers.h"
#include "scene/Level.h"

namespace Zividuz::Gameplay {

StandInPlayers::Marker::Marker(Scene::Level& level) : GameObject(Engine::Interface::FOLLOWABLE), level(level) {}

Framework::Vector2 StandInPlayers::Marker::_Followable_Position(float)
{
    return level.initCamPosition;
}

Framework::Vector2 StandInPlayers::Marker::get__Followable_ChamberPosition()
{
    return level.initCamPosition;
}

Engine::AABB StandInPlayers::Marker::get__Followable_AABB()
{
    const Framework::Vector2 at = level.initCamPosition;
    // An 8 by 8 box centred on the point: (100, 50) gives 96, 46, 104, 54.
    return {at.X - 4, at.Y - 4, at.X + 4, at.Y + 4};
}

} // namespace Zividuz::Gameplay
