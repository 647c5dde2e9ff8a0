#pragma once
// Which background the menu shows, and how it is made: a kind's maker when one is set (tests
// put their own there), else the game's theme over the engine's content.
#include "menu/themes/MenuTheme.h"
#include "engine/objects/Owned.h"

#include <cstdint>
#include <functional>

namespace Zividuz::Engine {
struct ModConfig;
}

namespace Zividuz::Menu {

class MenuWorld;

enum class MenuThemeKind : int32_t { JAWS = 0, XMAS = 1, MOD = 2 };

class MenuThemes {
public:
    using Maker = std::function<Engine::Owned<MenuTheme>(MenuWorld&)>;

    static inline Maker createJaws;
    static inline Maker createXmas;
    static inline Maker createMod;

    // A loaded mod's XMAS or CUSTOM menu; anything else (no mod, NORMAL, an unknown value) the
    // game's own.
    static MenuThemeKind Choose(const Engine::ModConfig& mod);
    static Engine::Owned<MenuTheme> Make(MenuThemeKind kind, MenuWorld& world);
};

} // namespace Zividuz::Menu
