/*
 * Lays out and answers the modal message popup. `SetPopup` fills in the message, decides which
 * buttons show and what each stands for, and marks the layout dirty; a press then copies that
 * button's value into `result`. During layout the container heightens its client band by the extra
 * lines of the message, and the label keeps the broken text for drawing. Styles must be loaded
 * before `SetPopup`, because the label switches between style pointers that `LoadStyles` collects.
 */
#include "engine/ui/popups/PopupContainer.h"

#include "engine/ui/Centered.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/UILocalization.h"

#include "SpriteFont.h"
#include "Utf8.h"

#include <algorithm>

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

namespace {

// Builds the lines greedily: a word joins the current line while the result still measures within
// the width, else it starts a new one. With room for "aa bb" but not for "aa bb cc", the text "aa
// bb cc" becomes "aa bb" and "cc".
std::string WrapToWidth(std::string_view text, const Framework::SpriteFont& font, float width)
{
    std::string wrapped;
    std::string line;
    auto fits = [&](std::string_view candidate) { return font.MeasureString(candidate).X <= width; };
    auto flush = [&] {
        if (!wrapped.empty())
            wrapped += '\n';
        wrapped += line;
        line.clear();
    };
    std::size_t at = 0;
    // The bound is inclusive so that an empty text, or one ending in a separator, still gives a
    // last empty word.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string_view word = text.substr(at, end - at);
        if (!line.empty() && !fits(line + " " + std::string(word)))
            flush();
        else if (!line.empty())
            line += ' ';
        // A word wider than a line (a long path) is cut at the character that reaches the edge.
        while (!fits(line + std::string(word))) {
            std::size_t cut = 0;
            std::size_t next = 0;
            char32_t c = 0;
            while (Framework::NextCodePoint(word, next, c) && fits(line + std::string(word.substr(0, next))))
                cut = next;
            // Taking one character regardless of the width makes the word shorter on each pass,
            // without which the loop would not end.
            if (cut == 0 && line.empty())
                Framework::NextCodePoint(word, cut, c); // not even one character fits: take it anyway
            line += word.substr(0, cut);
            word.remove_prefix(cut);
            flush();
            if (word.empty())
                break;
        }
        line += word;
        if (end < text.size() && text[end] == '\n')
            flush();
        at = end + 1;
    }
    // A text that ends in a newline gains no extra empty line, while an empty text still counts as
    // one line.
    if (!line.empty() || wrapped.empty())
        flush();
    return wrapped;
}

} // namespace

std::string PopupLabel::Wrapped(int32_t width) const
{
    const Framework::SpriteFont* font = style ? style->spriteFont : nullptr;
    // The margin comes off both sides: a width of 800 leaves 784 for the text. Without a font
    // nothing can be measured, so the caption stays unbroken.
    return font ? WrapToWidth(DisplayedCaption(), *font, static_cast<float>(width - 2 * sideMargin)) : DisplayedCaption();
}

int32_t PopupLabel::LinesWithin(int32_t width) const
{
    const std::string wrapped = Wrapped(width);
    return static_cast<int32_t>(std::count(wrapped.begin(), wrapped.end(), '\n')) + 1;
}

void PopupLabel::ComputeCustomStyle(const Framework::Rectangle& parentArea)
{
    const Framework::SpriteFont* font = style->spriteFont;
    wrappedCaption = Wrapped(parentArea.Width);
    // The label grows downwards by the lines it needs beyond its first.
    if (font) {
        const std::size_t lines = static_cast<std::size_t>(std::count(wrappedCaption.begin(), wrappedCaption.end(), '\n'));
        // The height is added in place, so `rect` must hold a freshly computed box on each pass.
        // Client box and text box follow in that order, because each is computed from the one
        // before.
        rect.Height += static_cast<int32_t>(lines) * font->LineSpacing();
        style->clientRect.ComputeRect(clientRect, rect);
    }
    style->ComputeFontStyle(wrappedCaption, textRect, clientRect);
}

void PopupLabel::OnDraw(Graphics::BatchManager& batches)
{
    if (!style)
        return;
    style->Draw(absoluteRect, absoluteClientRect, batches);
    style->DrawText(wrappedCaption, absoluteTextRect, batches);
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

// The handlers read the result slots when a button is pressed, not when it is created, so
// `SetPopup` can give the same two buttons new meanings.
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

void PopupContainer::ComputeCustomStyle(const Framework::Rectangle& parentArea)
{
    UIContainer::ComputeCustomStyle(parentArea);
    const Framework::SpriteFont* font = label.Style() ? label.Style()->spriteFont : nullptr;
    if (!font)
        return;
    // Half of the growth goes above and half below, so the band stays centred: 80 high at Y 260
    // with three lines of 20 becomes 120 high at Y 240. It grows no taller than the popup's own
    // box, and its top stops at 0.
    const int32_t extra = (label.LinesWithin(clientRect.Width) - 1) * font->LineSpacing();
    const int32_t grown = std::min(clientRect.Height + extra, rect.Height);
    clientRect.Y = std::max(0, clientRect.Y - (grown - clientRect.Height) / 2);
    clientRect.Height = grown;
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
    // Clears the answer to the previous message, which would otherwise be read as the answer to
    // this one.
    result = ModalPopupResult::NONE;
    // `buttons` counts for questions only; here the negative button is hidden and its result slot
    // is left as it was.
    if (type == PopupType::INFORMATION || type == PopupType::ERROR) {
        SetButton(positive, UILocalization::MODAL_POPUP_OK(), positiveResult, ModalPopupResult::OK);
        negative.SetIsVisible(false);
        SetSelectedChild(&positive);
    } else if (type == PopupType::QUESTION) {
        switch (buttons) {
        case ButtonsType::YES_NO:
            SetButton(positive, UILocalization::MODAL_POPUP_YES(), positiveResult, ModalPopupResult::YES);
            SetButton(negative, UILocalization::MODAL_POPUP_NO(), negativeResult, ModalPopupResult::NO);
            // The negative answer starts out selected for this pair and for OK and Cancel, whereas
            // Apply is preselected over Discard.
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
