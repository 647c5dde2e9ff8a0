/*
 * Gives a label the "menu_label" style by returning its address, instead of filling in state
 * styles as buttons do.
 */
#include "menu/controls/MenuLabel.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Menu::Controls {

Engine::UI::StyleDescription* MenuLabel::LoadStyles(Engine::UI::Stylesheet& stylesheet)
{
    return &stylesheet.GetStyle("menu_label", manager.StyleContext());
}

} // namespace Zividuz::Menu::Controls
