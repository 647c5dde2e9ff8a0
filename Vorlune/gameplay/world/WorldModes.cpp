/*
 * Fills the two static maker slots of GameModes, then installs the level script loader.
 */
#include "gameplay/world/WorldModes.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameModes.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/SandboxWorld.h"

namespace Zividuz::Gameplay {

void InstallWorldModes(Engine::IEngine& engine)
{
    // Both makers hold the engine by reference and run later, so it must outlive them.
    Engine::GameModes::createGame = [&engine](Engine::GameModeParams& parameters) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<GameWorld>(engine, parameters);
    };
    Engine::GameModes::createSandbox = [&engine](Engine::GameModeParams&) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<SandboxWorld>(engine);
    };
    engine.InstallLevelScriptLoader();
}

} // namespace Zividuz::Gameplay
