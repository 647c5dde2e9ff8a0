/*
 * Points the button's four state styles and its sounds at the "main_menu_item" entries for the
 * host's current style context; the style addresses are kept, so the styles must outlive the
 * button's use of them.
 */
#include "menu/controls/MainMenuItem.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Menu::Controls {

void MainMenuItem::LoadStyles(Engine::UI::Stylesheet& stylesheet)
{
    const Engine::UI::StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("main_menu_item", context);
    selectedStyle = &stylesheet.GetStyle("main_menu_item_selected", context);
    activeStyle = &stylesheet.GetStyle("main_menu_item_active", context);
    disabledStyle = &stylesheet.GetStyle("main_menu_item_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("main_menu_item_sounds", context);
}

} // namespace Zividuz::Menu::Controls
