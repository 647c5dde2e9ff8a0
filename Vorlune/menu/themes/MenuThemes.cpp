/*
 * Picks the menu background from the loaded mod's settings and builds it. A maker gets the first
 * chance; the built-in theme is the fallback.
 */
#include "menu/themes/MenuThemes.h"

#include "engine/mods/ModConfig.h"
#include "menu/IMenuServices.h"
#include "menu/MenuWorld.h"
#include "menu/themes/MenuJaws.h"
#include "menu/themes/MenuXmas.h"
#include "menu/themes/ModMenu.h"

namespace Zividuz::Menu {

MenuThemeKind MenuThemes::Choose(const Engine::ModConfig& mod)
{
    if (mod.isLoaded && mod.menuTheme == Engine::ModMenuMode::XMAS)
        return MenuThemeKind::XMAS;
    if (mod.isLoaded && mod.menuTheme == Engine::ModMenuMode::CUSTOM)
        return MenuThemeKind::MOD;
    return MenuThemeKind::JAWS;
}

Engine::Owned<MenuTheme> MenuThemes::Make(MenuThemeKind kind, MenuWorld& world)
{
    // Taken by reference, so a maker set later takes effect on the next call.
    const Maker& maker = kind == MenuThemeKind::XMAS ? createXmas : kind == MenuThemeKind::MOD ? createMod : createJaws;
    // An unset maker, or one that returns null, falls through to the built-in theme.
    if (maker)
        if (Engine::Owned<MenuTheme> made = maker(world))
            return made;
    ThemeContent content = ThemeContent::Of(world.Engine());
    if (kind == MenuThemeKind::XMAS)
        return Engine::MakeOwned<MenuXmas>(world, std::move(content));
    if (kind == MenuThemeKind::MOD)
        return Engine::MakeOwned<ModMenu>(world, std::move(content));
    return Engine::MakeOwned<MenuJaws>(world, std::move(content));
}

} // namespace Zividuz::Menu
