#include "gameplay/objects/ingamemenu/InGameMenuStates.h"

#include "menu/MenuStates.h"
#include "menu/panels/InGameMenu.h"
#include "menu/panels/StandInPanel.h"

#include <array>

namespace Zividuz::Gameplay::Objects::InGameMenu {

using Menu::MenuStates;

InGameMenuStates::InGameMenuStates(Engine::UI::IUIHost& manager, Menu::IMenuServices& services, Actions actions)
    : manager(manager), actions(std::move(actions)),
      mainMenu(AddState(MenuStates::inGameMenu, std::make_unique<Menu::Panels::InGameMenu>(*this, manager, services)))
{
    // The save, load, options and controls screens come with the menus that build them.
    static constexpr std::array<std::string_view, 12> others{
        MenuStates::loadGame,           MenuStates::saveGame,
        MenuStates::options,            MenuStates::optionsControls,
        MenuStates::optionsControlsGeneral, MenuStates::optionsControlsMonsterKb,
        MenuStates::optionsControlsHumanKb, MenuStates::optionsControlsMonsterPad,
        MenuStates::optionsControlsHumanPad, MenuStates::optionsAudio,
        MenuStates::optionsVideo,       MenuStates::optionsGameplay};
    for (std::string_view name : others)
        AddState(name, std::make_unique<Menu::Panels::StandInPanel>(*this, manager));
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
    if (reached)
        return;
    OnReturnToGame();
    if (actions.dropNextFrames)
        actions.dropNextFrames();
}

} // namespace Zividuz::Gameplay::Objects::InGameMenu
