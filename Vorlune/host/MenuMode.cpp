/*
 * Registers a factory that builds the menu world with its own services; it ignores the mode
 * parameters and captures the engine by reference, so the engine must outlive it.
 */
#include "host/MenuMode.h"

#include "engine/services/GameModes.h"
#include "host/EngineMenuServices.h"
#include "host/EngineSystem.h"
#include "menu/MenuWorld.h"

namespace Zividuz::Menu {

void InstallMenuMode(Engine::EngineSystem& engine)
{
    Engine::GameModes::createMenu = [&engine](Engine::GameModeParams&) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<MenuWorld>(engine, std::make_unique<EngineMenuServices>(engine));
    };
}

} // namespace Zividuz::Menu
