#include "engine/services/IEngine.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/objects/Interface.h"
#include "gameplay/world/IInGameMenu.h"
#include "gameplay/world/WorldPlayers.h"
#include "scene/Level.h"

namespace Zividuz::Gameplay {

bool StandInInGameMenu::IsActive()
{
    // The press that opened the menu was read in an earlier step; a later one closes it.
    const Engine::UIControlsLayout* keys = engine.UIControls();
    if (active && keys && keys->uiExit.IsTriggered() && engine.CurrentPhysicsFrame() > openedInStep)
        active = false;
    return active;
}

void StandInInGameMenu::SetEnabled(bool enabled)
{
    active = enabled;
    openedInStep = engine.CurrentPhysicsFrame();
}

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
    return {at.X - 4, at.Y - 4, at.X + 4, at.Y + 4};
}

} // namespace Zividuz::Gameplay
