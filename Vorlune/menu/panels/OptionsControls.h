#pragma once
// The controls hub: the general page, then the monster's and the human's bindings for the
// keyboard with mouse and for the gamepad. It edits nothing.
#include "menu/controls/MenuPanel.h"
#include "menu/panels/OptionsSubmenu.h"

#include <cstdint>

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
