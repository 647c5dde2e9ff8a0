#include "menu/MenuUI.h"

#include "menu/MenuStates.h"
#include "menu/panels/LevelMenu.h"
#include "menu/panels/MainMenu.h"
#include "menu/IMenuServices.h"
#include "menu/panels/LoadGame.h"
#include "menu/panels/Options.h"
#include "menu/panels/OptionsControls.h"
#include "menu/panels/OptionsPages.h"
#include "menu/panels/StandInPanel.h"

namespace Zividuz::Menu {

MenuUI::MenuUI(Engine::UI::IUIHost& manager, IMenuServices& services)
    : mainMenu(AddState(MenuStates::mainMenu, std::make_unique<Panels::MainMenu>(*this, manager, services)))
{
    AddState(MenuStates::levelMenu, std::make_unique<Panels::LevelMenu>(*this, manager));
    AddState(MenuStates::loadGame, std::make_unique<Panels::LoadGame>(*this, manager, services));
    AddState(MenuStates::options, std::make_unique<Panels::Options>(*this, manager));
    AddState(MenuStates::optionsControls, std::make_unique<Panels::OptionsControls>(*this, manager));
    // The pages need the settings file and the value lists; a host without them shows empty screens.
    Engine::ConfigurationFile* settings = services.Settings();
    if (const Engine::AllConfigFieldValues* values = services.ConfigValues(); settings && values) {
        AddState(MenuStates::optionsAudio,
                 std::make_unique<Panels::OptionsAudio>(*values, *settings, *this, manager, services));
        AddState(MenuStates::optionsVideo,
                 std::make_unique<Panels::OptionsVideo>(*values, *settings, *this, manager, services));
        AddState(MenuStates::optionsGameplay,
                 std::make_unique<Panels::OptionsGameplay>(*values, *settings, *this, manager, services));
        AddState(MenuStates::optionsControlsGeneral,
                 std::make_unique<Panels::OptionsControlsGeneral>(*values, *settings, *this, manager, services));
        using Engine::InputType;
        AddState(MenuStates::optionsControlsMonsterKb, std::make_unique<Panels::OptionsControlsMonster>(
                                                           *values, *settings, *this, manager, services,
                                                           InputType::KEYBOARD_AND_MOUSE));
        AddState(MenuStates::optionsControlsHumanKb, std::make_unique<Panels::OptionsControlsHuman>(
                                                         *values, *settings, *this, manager, services,
                                                         InputType::KEYBOARD_AND_MOUSE));
        AddState(MenuStates::optionsControlsMonsterPad,
                 std::make_unique<Panels::OptionsControlsMonster>(*values, *settings, *this, manager, services,
                                                                  InputType::GAMEPAD));
        AddState(MenuStates::optionsControlsHumanPad,
                 std::make_unique<Panels::OptionsControlsHuman>(*values, *settings, *this, manager, services,
                                                                InputType::GAMEPAD));
    }
    // Any name still without a screen leads to an empty one that Back leaves.
    for (std::string_view name : MenuStates::optionsPages)
        if (!FindState(name))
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
