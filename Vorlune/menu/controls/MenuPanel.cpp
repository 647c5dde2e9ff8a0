/*
 * Keeps an item of a menu screen selected: a listener remembers the latest selection, and Update
 * restores it, or picks the first selectable item, once the layout is settled and no child is
 * selected.
 */
#include "menu/controls/MenuPanel.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Menu::Controls {

using namespace Engine::UI;

MenuPanel::MenuPanel(UIStates& states, IUIHost& manager, std::string styleName)
    : UIContainer(manager), states(states), styleName(std::move(styleName))
{
    // A selection anywhere below bubbles up to here.
    Events().AddListener("select", [this](UIControl& sender, UIEventArgs&) {
        // A sender that is not a Selectable resets this to null, so Update falls back to the first
        // item.
        lastSelected = dynamic_cast<Selectable*>(&sender);
    });
}

void MenuPanel::SetStylesheet(Stylesheet& stylesheet)
{
    UIContainer::SetStylesheet(stylesheet);
    StyleDescription* wanted = &stylesheet.GetStyle(styleName, manager.StyleContext());
    // An unchanged style skips a needless layout pass.
    if (wanted != style) {
        SetStyle(wanted);
        SetLayoutDirty();
    }
}

void MenuPanel::Update(InputState& input)
{
    UIContainer::Update(input);
    if (IsLayoutDirty() || SelectedChild())
        return;
    if (lastSelected) {
        // Refused while it is disabled; the next update asks again.
        lastSelected->SetIsSelected(true);
    } else if (!SelectableChildren().empty()) {
        lastSelected = SelectableChildren().front();
        lastSelected->SetIsSelected(true);
    }
}

} // namespace Zividuz::Menu::Controls
