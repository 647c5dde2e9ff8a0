/*
 * Gives a menu panel the same centered layout as the other pages and adds no items itself.
 */
#include "menu/panels/StandInPanel.h"

#include "engine/ui/Centered.h"

namespace Zividuz::Menu::Panels {

StandInPanel::StandInPanel(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager)
    : MenuPanel(states, manager, "menu_panel")
{
    SetLayout(std::make_unique<Engine::UI::Centered>(*this, 2, 0));
}

} // namespace Zividuz::Menu::Panels
