#pragma once
// The controls hub: the general page, then the monster's and the human's bindings for the
// keyboard with mouse and for the gamepad. It edits nothing.
#include "menu/controls/MenuPanel.h"
#include "menu/panels/OptionsSubmenu.h"

#include "engine/configuration/ConfigurationFieldValues.h"
#include "engine/configuration/KeyBindingField.h"
#include "engine/input/InputType.h"

#include <cstdint>
#include <memory>

namespace Zividuz::Menu::Panels {

class OptionsControls final : public Controls::MenuPanel {
public:
    OptionsControls(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager);
};

// Vibration level, stick smoothing and the pad family. Stepping the vibration plays the test
// rumble at the new level while the page is shown.
class OptionsControlsGeneral final : public OptionsSubmenu {
public:
    OptionsControlsGeneral(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                           Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);
    ~OptionsControlsGeneral() override;

    bool IsListeningForVibration() const { return controllerVibrationDelegate != 0; }

protected:
    void GenerateSettingsItems() override;
    void OnNavigateInto() override;
    void OnNavigateAway() override;

private:
    void Unsubscribe();

    // The settings outlive every menu, so the subscription goes with the page: on leaving, on
    // "navigate_away" (a game-mode switch clears the screens without the leave checks) and at
    // destruction.
    uint64_t controllerVibrationDelegate = 0;
};

} // namespace Zividuz::Menu::Panels

namespace Zividuz::Menu::Controls {
class KeyBindingConfigValidator;
}

namespace Zividuz::Menu::Panels {

// A binding page of one body and one device: its rows form one conflict group. The pad pages
// also choose the sticks, which take part in no group.
class OptionsControlsBindings : public OptionsSubmenu {
public:
    ~OptionsControlsBindings() override;

    void Update(Engine::UI::InputState& input) override;
    Engine::InputType Input() const { return inputType; }
    const Controls::KeyBindingConfigValidator& Validator() const;

protected:
    OptionsControlsBindings(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                            Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services,
                            Engine::InputType inputType);

    void AddControlsConfig(const char* caption, Engine::KeyBindingField& field,
                           Controls::KeyBindingConfigValidator& validator);
    void AddStick(const char* caption, Engine::KeyBindingField& field,
                  const Engine::ConfigurationFieldValues<Engine::KeyCombinationValue>& values);
    void AddLabel(const char* caption);

    Engine::InputType inputType;
    int32_t gamepadVendor = -1;
    std::unique_ptr<Controls::KeyBindingConfigValidator> kbValidator;
    std::unique_ptr<Controls::KeyBindingConfigValidator> gamepadValidator;
};

class OptionsControlsHuman final : public OptionsControlsBindings {
public:
    OptionsControlsHuman(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                         Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services,
                         Engine::InputType inputType);

protected:
    void GenerateSettingsItems() override;
};

class OptionsControlsMonster final : public OptionsControlsBindings {
public:
    OptionsControlsMonster(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                           Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services,
                           Engine::InputType inputType);

protected:
    void GenerateSettingsItems() override;
};

} // namespace Zividuz::Menu::Panels
