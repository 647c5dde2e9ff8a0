#include "menu/MenuUI.h"

#include "menu/MenuStates.h"
#include "menu/panels/LevelMenu.h"
#include "menu/panels/MainMenu.h"
#include "menu/panels/StandInPanel.h"

namespace Zividuz::Menu {

MenuUI::MenuUI(Engine::UI::IUIHost& manager, IMenuServices& services)
    : mainMenu(AddState(MenuStates::mainMenu, std::make_unique<Panels::MainMenu>(*this, manager, services)))
{
    AddState(MenuStates::levelMenu, std::make_unique<Panels::LevelMenu>(*this, manager));
    // The options, controls and load screens come with their own issues; until then each name
    // leads to an empty screen that Back leaves.
    for (std::string_view name : MenuStates::optionsPages)
        AddState(name, std::make_unique<Panels::StandInPanel>(*this, manager));
}

bool MenuUI::IsMainMenu() const
{
    return State() == &mainMenu;
}

void MenuUI::OnInitialize()
{
    Navigate(MenuStates::mainMenu);
}

void MenuUI::OnNavigateBack(Engine::UI::UIContainer*)
{
}

} // namespace Zividuz::Menu
