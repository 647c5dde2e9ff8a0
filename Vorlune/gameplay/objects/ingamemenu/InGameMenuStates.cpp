/*
 * Builds the pause menu's screens and turns leaving them into the owner's callbacks. Both ways
 * out, the first screen's return event and Back with no screen left, meet in OnReturnToGame, which
 * closes the menu first and then asks for the clean-up. A callback may be empty and is then
 * skipped.
 */
#include "gameplay/objects/ingamemenu/InGameMenuStates.h"

#include "menu/MenuStates.h"
#include "menu/OptionsStates.h"
#include "menu/panels/InGameMenu.h"
#include "menu/panels/LoadGame.h"
#include "menu/panels/SaveGame.h"

namespace Zividuz::Gameplay::Objects::InGameMenu {

using Menu::MenuStates;

InGameMenuStates::InGameMenuStates(Engine::UI::IUIHost& manager, Menu::IMenuServices& services, Actions actions)
    : manager(manager), actions(std::move(actions)),
      mainMenu(AddState(MenuStates::inGameMenu, std::make_unique<Menu::Panels::InGameMenu>(*this, manager, services)))
{
    AddState(MenuStates::loadGame, std::make_unique<Menu::Panels::LoadGame>(*this, manager, services));
    AddState(MenuStates::saveGame, std::make_unique<Menu::Panels::SaveGame>(*this, manager, services));
    Menu::AddOptionsStates(*this, manager, services);
    mainMenu.Events().AddListener(Menu::Panels::InGameMenu::returnEvent,
                                  [this](Engine::UI::UIControl&, Engine::UI::UIEventArgs&) { OnReturnToGame(); });
}

void InGameMenuStates::OnInitialize()
{
    Navigate(MenuStates::inGameMenu);
    mainMenu.SelectFirst();
}

void InGameMenuStates::OnReturnToGame()
{
    if (actions.close)
        actions.close();
    if (actions.collect)
        actions.collect();
}

void InGameMenuStates::OnNavigateBack(Engine::UI::UIContainer* reached)
{
    // A container means Back has landed on another screen, so the menu stays open; null means
    // there was none left to reach.
    if (reached)
        return;
    OnReturnToGame();
    if (actions.dropNextFrames)
        actions.dropNextFrames();
}

} // namespace Zividuz::Gameplay::Objects::InGameMenu
