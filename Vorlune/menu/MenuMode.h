#pragma once
#include <string>

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Menu {

// Sets the engine's menu maker to the menu world, beside the world makers. `version` is the
// text the menu shows in its corner.
void InstallMenuMode(Engine::IEngine& engine, std::string version);

} // namespace Zividuz::Menu
