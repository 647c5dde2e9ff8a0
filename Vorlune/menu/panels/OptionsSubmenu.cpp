/*
 * Runs the edit, apply and leave cycle that the options pages share. The unsaved state of the
 * settings object decides both whether the apply item is enabled and whether the page may be left.
 * With changes pending, the navigation checks refuse the move and ask a question; the answer
 * applies or discards them and then starts the move again. Derived pages supply the rows and can
 * replace the apply and discard steps or react to entering and leaving.
 */
#include "menu/panels/OptionsSubmenu.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/ui/Caption.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/controls/MenuItem.h"
#include "menu/controls/SettingsItem.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Popups::ModalPopupResult;

OptionsSubmenu::OptionsSubmenu(const Engine::AllConfigFieldValues& fieldValues, Engine::ConfigurationFile& settings,
                               UIStates& states, IUIHost& manager, IMenuServices& services)
    : MenuPanel(states, manager, "menu_panel"), fieldValues(fieldValues), settings(settings), services(services)
{
}

void OptionsSubmenu::GenerateItems()
{
    if (generated)
        return;
    generated = true;
    GenerateSettingsItems();
    applyChanges = &AddChild(std::make_unique<Controls::MenuItem>(manager, UILocalization::MENU_OPTIONS_APPLY(),
                                                                  [this](UIControl&, UIEventArgs&) { OnApply(); }));
    restoreDefaults = &AddChild(std::make_unique<Controls::MenuItem>(
        manager, UILocalization::MENU_OPTIONS_RESTORE_DEFAULTS(), [this](UIControl&, UIEventArgs&) { OnRestoreDefaults(); }));
    back = &AddChild(std::make_unique<Controls::MenuItem>(manager, UILocalization::MENU_OPTIONS_BACK(), states.CreateBack()));
    Events().AddListener("navigate", [this](UIControl&, UIEventArgs&) { OnEnter(); });
    Events().AddListener("setting_change", [this](UIControl&, UIEventArgs&) { UpdateApplyButton(); });
    UpdateApplyButton();
}

void OptionsSubmenu::UpdateApplyButton()
{
    // The pointer is null until GenerateItems has created the item, after the page's own rows.
    if (applyChanges)
        applyChanges->SetIsDisabled(!settings.IsUnsaved());
}

void OptionsSubmenu::OnApply()
{
    if (settings.IsUnsaved())
        ApplySettings();
    UpdateApplyButton();
}

void OptionsSubmenu::OnRestoreDefaults()
{
    // Labels and plain menu items fail the cast and are skipped. Defaults are restored row by row
    // and not applied here, so the apply item is refreshed afterwards.
    for (const auto& child : Children())
        if (auto* row = dynamic_cast<Controls::SettingsItem<>*>(child.get()))
            row->RestoreDefaults();
    UpdateApplyButton();
}

void OptionsSubmenu::OnEnter()
{
    UpdateApplyButton();
    if (back)
        back->SetIsSelected(true);
    OnNavigateInto();
}

bool OptionsSubmenu::OnBeforeNavigate(std::string_view state)
{
    if (settings.IsUnsaved()) {
        // Copied, because the answer arrives through a callback and the view may no longer be
        // valid by then.
        nextState.assign(state);
        ShowQuestionPopup(false);
        return false;
    }
    // Reached only when the move is allowed, so a refused move does not run the page's leave step.
    OnNavigateAway();
    return true;
}

bool OptionsSubmenu::OnBeforeNavigateBack()
{
    if (settings.IsUnsaved()) {
        ShowQuestionPopup(true);
        return false;
    }
    OnNavigateAway();
    return true;
}

void OptionsSubmenu::ShowQuestionPopup(bool isBack)
{
    const std::string text = ResolveCaption(manager, UILocalization::MENU_OPTIONS_UNSAVED_CHANGES());
    services.AskQuestion(text, Popups::ButtonsType::APPLY_DISCARD, [this, isBack](ModalPopupResult answer) {
        if (isBack)
            QuestionResultBack(answer);
        else
            QuestionResult(answer);
    });
}

void OptionsSubmenu::QuestionResult(ModalPopupResult answer)
{
    // Every answer other than DISCARD applies. The settings are settled before navigating, since
    // changes still pending would make OnBeforeNavigate refuse the move again.
    if (answer == ModalPopupResult::DISCARD)
        DiscardSettings();
    else
        ApplySettings();
    states.Navigate(nextState);
}

void OptionsSubmenu::QuestionResultBack(ModalPopupResult answer)
{
    if (answer == ModalPopupResult::DISCARD)
        DiscardSettings();
    else
        ApplySettings();
    states.NavigateBack();
}

void OptionsSubmenu::ApplySettings()
{
    settings.Apply();
}

void OptionsSubmenu::DiscardSettings()
{
    settings.Discard();
    // The rows are refreshed after the discard, so that they pick up the values it brought back.
    for (const auto& child : Children())
        if (auto* row = dynamic_cast<Controls::SettingsItem<>*>(child.get()))
            row->UpdateValue();
}

} // namespace Zividuz::Menu::Panels
