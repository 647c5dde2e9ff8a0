/*
 * Builds a panel without adding a child and gives it a centered column layout with margin 2.
 */
#include "menu/panels/LevelMenu.h"

#include "engine/ui/Centered.h"

namespace Zividuz::Menu::Panels {

LevelMenu::LevelMenu(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager)
    : MenuPanel(states, manager, "menu_panel")
{
    SetLayout(std::make_unique<Engine::UI::Centered>(*this, 2, 0));
}

} // namespace Zividuz::Menu::Panels
