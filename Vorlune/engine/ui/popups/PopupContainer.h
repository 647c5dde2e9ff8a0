#pragma once
// The one modal popup of the interface: a message with one or two buttons over the current
// screen. The button chosen sets `Result`; the manager closes the popup on its next test.
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/popups/PopupTypes.h"

#include <string>
#include <string_view>

namespace Zividuz::Engine::UI::Popups {

class PopupButton final : public BasicControls::Button {
public:
    using Button::Button;
    void LoadStyles(Stylesheet& stylesheet) override;
};

class PopupLabel final : public BasicControls::Label {
public:
    static constexpr int32_t sideMargin = 8;

    using Label::Label;
    StyleDescription* LoadStyles(Stylesheet& stylesheet) override;
    // Keeps the message it was given: the caption is the text itself, not a token to translate.
    void ReloadLocale(bool refresh) override;
    void SetStyleType(PopupType type);
    // The caption broken into lines at spaces so that each fits across the screen; a word
    // longer than a line is broken where it reaches the edge.
    const std::string& WrappedCaption() const { return wrappedCaption; }
    // The lines the caption takes in a box of that width.
    int32_t LinesWithin(int32_t width) const;
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;
    void OnDraw(Graphics::BatchManager& batches) override;

private:
    std::string Wrapped(int32_t width) const;

    std::string wrappedCaption;
    StyleDescription* errorStyle = nullptr;
    StyleDescription* infoStyle = nullptr;
    StyleDescription* questionStyle = nullptr;
};

class PopupContainer final : public UIContainer {
public:
    static constexpr int32_t margin = 10;

    explicit PopupContainer(IUIHost& manager);

    void SetPopup(PopupType type, std::string_view text, ButtonsType buttons);
    void SetStylesheet(Stylesheet& stylesheet) override;
    // The band grows by the lines the message needs beyond its first.
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;

    ModalPopupResult Result() const { return result; }
    PopupLabel& Label() { return label; }
    PopupButton& Positive() { return positive; }
    PopupButton& Negative() { return negative; }

private:
    void SetButton(PopupButton& button, const LocToken& caption, ModalPopupResult& slot, ModalPopupResult value);

    PopupLabel& label;
    PopupButton& positive;
    PopupButton& negative;
    ModalPopupResult positiveResult = ModalPopupResult::NONE;
    ModalPopupResult negativeResult = ModalPopupResult::NONE;
    ModalPopupResult result = ModalPopupResult::NONE;
};

} // namespace Zividuz::Engine::UI::Popups
