/*
 * Registers the front end's screens in the constructor and enters the main menu on initialization,
 * by which time that name is already registered.
 */
#include "menu/MenuUI.h"

#include "menu/MenuStates.h"
#include "menu/panels/LevelMenu.h"
#include "menu/panels/MainMenu.h"
#include "menu/IMenuServices.h"
#include "menu/OptionsStates.h"
#include "menu/panels/LoadGame.h"

namespace Zividuz::Menu {

MenuUI::MenuUI(Engine::UI::IUIHost& manager, IMenuServices& services)
    : mainMenu(AddState(MenuStates::mainMenu, std::make_unique<Panels::MainMenu>(*this, manager, services)))
{
    AddState(MenuStates::levelMenu, std::make_unique<Panels::LevelMenu>(*this, manager));
    AddState(MenuStates::loadGame, std::make_unique<Panels::LoadGame>(*this, manager, services));
    AddOptionsStates(*this, manager, services);
}

bool MenuUI::IsMainMenu() const
{
    // Compares addresses with the panel bound in the constructor, so no name lookup is needed.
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
