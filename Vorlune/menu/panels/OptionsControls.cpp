#include "menu/panels/OptionsControls.h"

#include "engine/configuration/AllConfigFieldValues.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/MenuStates.h"
#include "menu/controls/MenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/SettingsItem.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::MenuItem;
using Controls::MenuLabel;

OptionsControls::OptionsControls(UIStates& states, IUIHost& manager) : MenuPanel(states, manager, "menu_panel")
{
    const auto label = [&](const char* caption) {
        AddChild(std::make_unique<MenuLabel>(manager, caption ? Engine::LocToken::Create(caption) : Engine::LocToken()));
    };
    const auto item = [&](const char* caption, std::string_view state) {
        AddChild(std::make_unique<MenuItem>(manager, Engine::LocToken::Create(caption),
                                            states.CreateNavigate(std::string(state))));
    };
    label("menu_options_controls_label");
    item("menu_options_controls_general", MenuStates::optionsControlsGeneral);
    label(nullptr);
    label("menu_options_keyboard_mouse_controls");
    item("menu_options_monster_controls", MenuStates::optionsControlsMonsterKb);
    item("menu_options_human_controls", MenuStates::optionsControlsHumanKb);
    label(nullptr);
    label("menu_options_gamepad_controls");
    item("menu_options_monster_controls", MenuStates::optionsControlsMonsterPad);
    item("menu_options_human_controls", MenuStates::optionsControlsHumanPad);
    label(nullptr);
    AddChild(std::make_unique<MenuItem>(manager, UILocalization::MENU_OPTIONS_BACK(), states.CreateBack()));
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

OptionsControlsGeneral::OptionsControlsGeneral(const Engine::AllConfigFieldValues& values,
                                               Engine::ConfigurationFile& settings, UIStates& states,
                                               IUIHost& manager, IMenuServices& services)
    : OptionsSubmenu(values, settings, states, manager, services)
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
    GenerateItems();
    Events().AddListener("navigate_away", [this](UIControl&, UIEventArgs&) { Unsubscribe(); });
}

OptionsControlsGeneral::~OptionsControlsGeneral()
{
    Unsubscribe();
}

void OptionsControlsGeneral::GenerateSettingsItems()
{
    using Controls::SettingsItem;
    AddChild(std::make_unique<MenuLabel>(manager, Engine::LocToken::Create("menu_options_controls_general_label")));
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_vibration_xbox"),
                                                     settings.controllerVibration, fieldValues.vibrationValues, true,
                                                     false));
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_gamepad_smoothing"),
                                                     settings.controllerSmoothing, fieldValues.volumeValues, false,
                                                     false));
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_controls_compatibility"),
                                                     settings.controllerVendor, fieldValues.gamepadVendors, false,
                                                     true));
}

void OptionsControlsGeneral::OnNavigateInto()
{
    if (controllerVibrationDelegate == 0)
        controllerVibrationDelegate =
            settings.controllerVibration.Subscribe([this](Engine::ConfigurationField<int32_t>&) {
                services.PlayTestVibration();
            });
}

void OptionsControlsGeneral::OnNavigateAway()
{
    Unsubscribe();
}

void OptionsControlsGeneral::Unsubscribe()
{
    if (controllerVibrationDelegate != 0)
        settings.controllerVibration.Unsubscribe(controllerVibrationDelegate);
    controllerVibrationDelegate = 0;
}

} // namespace Zividuz::Menu::Panels
