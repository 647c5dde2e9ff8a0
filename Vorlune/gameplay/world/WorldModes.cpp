#include "gameplay/world/WorldModes.h"

#include "host/EngineSystem.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/SandboxWorld.h"

namespace Zividuz::Gameplay {

void InstallWorldModes(Engine::EngineSystem& engine)
{
    Engine::GameModes::createGame = [&engine](Engine::GameModeParams& parameters) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<GameWorld>(engine, parameters);
    };
    Engine::GameModes::createSandbox = [&engine](Engine::GameModeParams&) -> Engine::Owned<Engine::GameSystem> {
        return Engine::MakeOwned<SandboxWorld>(engine);
    };
}

} // namespace Zividuz::Gameplay
