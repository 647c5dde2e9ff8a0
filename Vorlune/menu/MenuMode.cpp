/*
 * Hooks the menu world into the engine's game modes: the stored maker builds a MenuWorld with
 * fresh services each time it runs.
 */
#include "menu/MenuMode.h"

#include "engine/services/GameModes.h"
#include "engine/services/IEngine.h"
#include "menu/EngineMenuServices.h"
#include "menu/MenuWorld.h"

namespace Zividuz::Menu {

void InstallMenuMode(Engine::IEngine& engine, std::string version,
                     std::function<const Engine::AllConfigFieldValues*()> configValues,
                     std::function<std::unique_ptr<IMenuAudio>()> makeAudio)
{
    // The engine is captured by reference and must outlive the maker. The rest is moved in and
    // copied out per world, so the maker can run again.
    Engine::GameModes::createMenu = [&engine, version = std::move(version), configValues = std::move(configValues),
                                     makeAudio = std::move(makeAudio)](
                                        Engine::GameModeParams&) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<MenuWorld>(
            engine, std::make_unique<EngineMenuServices>(engine, version, false, configValues,
                                                         makeAudio ? makeAudio() : nullptr));
    };
}

} // namespace Zividuz::Menu
