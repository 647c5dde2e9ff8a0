#pragma once

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Gameplay {

// Sets the host's game and sandbox makers to the game world and the sandbox world, and has the
// host load each fresh world's level script.
void InstallWorldModes(Engine::IEngine& engine);

} // namespace Zividuz::Gameplay
