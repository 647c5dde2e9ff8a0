#pragma once
#include "menu/themes/IMenuAudio.h"

#include <functional>
#include <memory>
#include <string>

namespace Zividuz::Engine {
class AllConfigFieldValues;
class IEngine;
} // namespace Zividuz::Engine

namespace Zividuz::Menu {

// Sets the engine's menu maker to the menu world, beside the world makers. `version` is the
// text the menu shows in its corner; `configValues` reads the options rows' value lists;
// `makeAudio` gives each menu world the sounds of its background (none: silent).
void InstallMenuMode(Engine::IEngine& engine, std::string version,
                     std::function<const Engine::AllConfigFieldValues*()> configValues = {},
                     std::function<std::unique_ptr<IMenuAudio>()> makeAudio = {});

} // namespace Zividuz::Menu
