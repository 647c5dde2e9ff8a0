#pragma once
// The base of every options page that edits settings: its rows, then apply, restore defaults
// and back. The page edits the settings in place; nothing is written until apply, and a page
// with unapplied changes is left only after the player chose to apply or discard them.
#include "engine/ui/popups/PopupTypes.h"
#include "menu/controls/MenuPanel.h"

#include <string>

namespace Zividuz::Engine {
class AllConfigFieldValues;
class ConfigurationFile;
} // namespace Zividuz::Engine

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {
class MenuItem;
}

namespace Zividuz::Menu::Panels {

class OptionsSubmenu : public Controls::MenuPanel {
public:
    OptionsSubmenu(const Engine::AllConfigFieldValues& fieldValues, Engine::ConfigurationFile& settings,
                   Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

    // The page's rows, then the three fixed items; a second call does nothing, so a page that
    // generates in its constructor is not doubled by its state machine.
    void GenerateItems();

    bool OnBeforeNavigateBack() override;
    bool OnBeforeNavigate(std::string_view state) override;

    void UpdateApplyButton();
    void OnApply();
    void OnRestoreDefaults();
    void QuestionResult(Engine::UI::Popups::ModalPopupResult answer);
    void QuestionResultBack(Engine::UI::Popups::ModalPopupResult answer);

    Controls::MenuItem* ApplyItem() const { return applyChanges; }
    Controls::MenuItem* RestoreItem() const { return restoreDefaults; }
    Controls::MenuItem* BackItem() const { return back; }
    const std::string& NextState() const { return nextState; }

protected:
    virtual void GenerateSettingsItems() = 0;
    virtual void OnNavigateInto() {}
    virtual void OnNavigateAway() {}
    virtual void ApplySettings();
    virtual void DiscardSettings();

    const Engine::AllConfigFieldValues& fieldValues;
    Engine::ConfigurationFile& settings;
    IMenuServices& services;

private:
    void OnEnter();
    void ShowQuestionPopup(bool isBack);

    Controls::MenuItem* applyChanges = nullptr;
    Controls::MenuItem* restoreDefaults = nullptr;
    Controls::MenuItem* back = nullptr;
    std::string nextState;
    bool generated = false;
};

} // namespace Zividuz::Menu::Panels
