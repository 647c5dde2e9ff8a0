/*
 * Points the button's four state styles and its sounds at the "menu_item" entries for the host's
 * current style context, keeping the addresses of the styles rather than copies of them.
 */
#include "menu/controls/MenuItem.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Menu::Controls {

void MenuItem::LoadStyles(Engine::UI::Stylesheet& stylesheet)
{
    const Engine::UI::StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("menu_item", context);
    selectedStyle = &stylesheet.GetStyle("menu_item_selected", context);
    activeStyle = &stylesheet.GetStyle("menu_item_active", context);
    disabledStyle = &stylesheet.GetStyle("menu_item_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("menu_item_sounds", context);
}

} // namespace Zividuz::Menu::Controls
