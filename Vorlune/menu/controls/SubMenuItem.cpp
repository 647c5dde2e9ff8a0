/*
 * Binds a nested-list item to its looks: four visual styles and one sound set, found by fixed
 * names in the stylesheet it is given.
 */
#include "menu/controls/SubMenuItem.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Menu::Controls {

void SubMenuItem::LoadStyles(Engine::UI::Stylesheet& stylesheet)
{
    // One context serves all five lookups. The visual styles are kept as pointers, so what
    // GetStyle refers to must stay alive while the item uses them.
    const Engine::UI::StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("sub_menu_item", context);
    selectedStyle = &stylesheet.GetStyle("sub_menu_item_selected", context);
    activeStyle = &stylesheet.GetStyle("sub_menu_item_active", context);
    disabledStyle = &stylesheet.GetStyle("sub_menu_item_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("sub_menu_item_sounds", context);
}

} // namespace Zividuz::Menu::Controls
