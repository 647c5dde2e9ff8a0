#pragma once

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Gameplay {

// Sets the host's game and sandbox makers to the game world and the sandbox world.
void InstallWorldModes(Engine::IEngine& engine);

} // namespace Zividuz::Gameplay
