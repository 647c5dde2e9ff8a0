#include "engine/ui/popups/PopupContainer.h"

#include "engine/ui/Centered.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/UILocalization.h"

namespace Zividuz::Engine::UI::Popups {

void PopupButton::LoadStyles(Stylesheet& stylesheet)
{
    const StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("popup_button", context);
    selectedStyle = &stylesheet.GetStyle("popup_button_selected", context);
    activeStyle = &stylesheet.GetStyle("popup_button_active", context);
    disabledStyle = &stylesheet.GetStyle("popup_button_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("popup_button_sounds", context);
}

StyleDescription* PopupLabel::LoadStyles(Stylesheet& stylesheet)
{
    const StylesheetContext context = manager.StyleContext();
    infoStyle = &stylesheet.GetStyle("info_popup_label", context);
    errorStyle = &stylesheet.GetStyle("error_popup_label", context);
    questionStyle = &stylesheet.GetStyle("question_popup_label", context);
    return infoStyle;
}

void PopupLabel::ReloadLocale(bool refresh)
{
    UIControl::ReloadLocale(refresh);
}

void PopupLabel::SetStyleType(PopupType type)
{
    StyleDescription* wanted = style;
    switch (type) {
    case PopupType::INFORMATION: wanted = infoStyle; break;
    case PopupType::QUESTION: wanted = questionStyle; break;
    case PopupType::ERROR: wanted = errorStyle; break;
    }
    SetStyle(wanted);
}

PopupContainer::PopupContainer(IUIHost& manager)
    : UIContainer(manager),
      label(AddChild(std::make_unique<PopupLabel>(manager, LocToken::EMPTY))),
      positive(AddChild(std::make_unique<PopupButton>(
          manager, LocToken::EMPTY, [this](UIControl&, UIEventArgs&) { result = positiveResult; }))),
      negative(AddChild(std::make_unique<PopupButton>(
          manager, LocToken::EMPTY, [this](UIControl&, UIEventArgs&) { result = negativeResult; })))
{
    IsClipping = true;
    SetLayout(std::make_unique<Centered>(*this, margin, 0));
}

void PopupContainer::SetButton(PopupButton& button, const LocToken& caption, ModalPopupResult& slot,
                               ModalPopupResult value)
{
    button.SetIsVisible(true);
    button.SetCaptionID(caption);
    slot = value;
}

void PopupContainer::SetPopup(PopupType type, std::string_view text, ButtonsType buttons)
{
    label.SetDisplayedCaption(text);
    result = ModalPopupResult::NONE;
    if (type == PopupType::INFORMATION || type == PopupType::ERROR) {
        SetButton(positive, UILocalization::MODAL_POPUP_OK(), positiveResult, ModalPopupResult::OK);
        negative.SetIsVisible(false);
        SetSelectedChild(&positive);
    } else if (type == PopupType::QUESTION) {
        switch (buttons) {
        case ButtonsType::YES_NO:
            SetButton(positive, UILocalization::MODAL_POPUP_YES(), positiveResult, ModalPopupResult::YES);
            SetButton(negative, UILocalization::MODAL_POPUP_NO(), negativeResult, ModalPopupResult::NO);
            SetSelectedChild(&negative);
            break;
        case ButtonsType::OK_CANCEL:
            SetButton(positive, UILocalization::MODAL_POPUP_OK(), positiveResult, ModalPopupResult::OK);
            SetButton(negative, UILocalization::MODAL_POPUP_CANCEL(), negativeResult, ModalPopupResult::CANCEL);
            SetSelectedChild(&negative);
            break;
        case ButtonsType::APPLY_DISCARD:
            SetButton(positive, UILocalization::MODAL_POPUP_APPLY(), positiveResult, ModalPopupResult::APPLY);
            SetButton(negative, UILocalization::MODAL_POPUP_DISCARD(), negativeResult, ModalPopupResult::DISCARD);
            SetSelectedChild(&positive);
            break;
        }
    }
    positive.ReloadLocale(false);
    negative.ReloadLocale(false);
    label.SetStyleType(type);
    SetLayoutDirty();
}

void PopupContainer::SetStylesheet(Stylesheet& stylesheet)
{
    UIContainer::SetStylesheet(stylesheet);
    SetStyle(&stylesheet.GetStyle("popup_overlay", manager.StyleContext()));
}

} // namespace Zividuz::Engine::UI::Popups
