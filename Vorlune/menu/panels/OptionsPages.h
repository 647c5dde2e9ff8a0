#pragma once
// The options pages that are not about controls: audio, video and gameplay. Each installs its
// layout and generates its rows once, in its constructor.
#include "menu/panels/OptionsSubmenu.h"

#include "engine/display/DisplayResolution.h"

namespace Zividuz::Menu::Controls {
template <class T>
class SettingsItem;
}

namespace Zividuz::Menu::Panels {

class OptionsAudio final : public OptionsSubmenu {
public:
    OptionsAudio(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                 Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

protected:
    void GenerateSettingsItems() override;
};

class OptionsGameplay final : public OptionsSubmenu {
public:
    OptionsGameplay(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                    Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

protected:
    void GenerateSettingsItems() override;
};

// In full screen the desktop size is used: the size row is off then, and the exclusive full
// screen row only means something then. The four display fields take effect together, in one
// display-mode change on apply.
class OptionsVideo final : public OptionsSubmenu {
public:
    OptionsVideo(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                 Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

    void Update(Engine::UI::InputState& input) override;
    void OnNavigate();

    Controls::SettingsItem<Engine::DisplayResolution>* Resolution() const { return resolution; }
    Controls::SettingsItem<bool>* HardwareFullscreen() const { return hwFullscreenItem; }

protected:
    void GenerateSettingsItems() override;
    void ApplySettings() override;
    void DiscardSettings() override;

private:
    Controls::SettingsItem<Engine::DisplayResolution>* resolution = nullptr;
    Controls::SettingsItem<bool>* hwFullscreenItem = nullptr;
};

} // namespace Zividuz::Menu::Panels
