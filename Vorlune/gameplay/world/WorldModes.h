#pragma once

namespace Zividuz::Engine {
class EngineSystem;
}

namespace Zividuz::Gameplay {

// Sets the host's game and sandbox makers to the game world and the sandbox world.
void InstallWorldModes(Engine::EngineSystem& engine);

} // namespace Zividuz::Gameplay
