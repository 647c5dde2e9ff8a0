#pragma once

namespace Zividuz::Engine {
class EngineSystem;
}

namespace Zividuz::Menu {

// Sets the host's menu maker to the menu world, beside the world makers.
void InstallMenuMode(Engine::EngineSystem& engine);

} // namespace Zividuz::Menu
