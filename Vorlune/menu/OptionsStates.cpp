/*
 * Registers the screens behind the options menu under their state names. The hub and the controls
 * entry panel are added unconditionally, while the setting pages are added only when the services
 * supply both a settings file and value lists. A last pass over the known page names gives each
 * one still unregistered an empty panel, so it has to stay after the other registrations.
 */
#include "menu/OptionsStates.h"

#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/MenuStates.h"
#include "menu/panels/Options.h"
#include "menu/panels/OptionsControls.h"
#include "menu/panels/OptionsPages.h"
#include "menu/panels/StandInPanel.h"

namespace Zividuz::Menu {

// The services are asked once per call, so a settings file that becomes available later does not
// turn an empty panel registered here into a real page.
void AddOptionsStates(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services)
{
    states.AddState(MenuStates::options, std::make_unique<Panels::Options>(states, manager));
    states.AddState(MenuStates::optionsControls, std::make_unique<Panels::OptionsControls>(states, manager));
    // The pages need the settings file and the value lists; a host without them shows empty screens.
    Engine::ConfigurationFile* settings = services.Settings();
    // Both pointers are dereferenced for each page below, so a null in either one skips the whole
    // block and leaves the names to the loop at the end.
    if (const Engine::AllConfigFieldValues* values = services.ConfigValues(); settings && values) {
        states.AddState(MenuStates::optionsAudio,
                        std::make_unique<Panels::OptionsAudio>(*values, *settings, states, manager, services));
        states.AddState(MenuStates::optionsVideo,
                        std::make_unique<Panels::OptionsVideo>(*values, *settings, states, manager, services));
        states.AddState(MenuStates::optionsGameplay,
                        std::make_unique<Panels::OptionsGameplay>(*values, *settings, states, manager, services));
        states.AddState(MenuStates::optionsControlsGeneral, std::make_unique<Panels::OptionsControlsGeneral>(
                                                                 *values, *settings, states, manager, services));
        using Engine::InputType;
        // One panel class serves both devices; the InputType argument alone tells the keyboard and
        // mouse state from the gamepad state.
        states.AddState(MenuStates::optionsControlsMonsterKb,
                        std::make_unique<Panels::OptionsControlsMonster>(*values, *settings, states, manager,
                                                                         services, InputType::KEYBOARD_AND_MOUSE));
        states.AddState(MenuStates::optionsControlsHumanKb,
                        std::make_unique<Panels::OptionsControlsHuman>(*values, *settings, states, manager,
                                                                       services, InputType::KEYBOARD_AND_MOUSE));
        states.AddState(MenuStates::optionsControlsMonsterPad,
                        std::make_unique<Panels::OptionsControlsMonster>(*values, *settings, states, manager,
                                                                         services, InputType::GAMEPAD));
        states.AddState(MenuStates::optionsControlsHumanPad,
                        std::make_unique<Panels::OptionsControlsHuman>(*values, *settings, states, manager,
                                                                       services, InputType::GAMEPAD));
    }
    // Any name still without a screen leads to an empty one that Back leaves.
    for (std::string_view name : MenuStates::optionsPages)
        if (!states.FindState(name))
            states.AddState(name, std::make_unique<Panels::StandInPanel>(states, manager));
}

} // namespace Zividuz::Menu
