/*
 * Pairs a localization token with the text on show, so the text can be resolved again for another
 * locale or replaced directly.
 */
#pragma once
// Static text in a box; subclasses pick the named style.
#include "engine/localization/LocToken.h"
#include "engine/ui/UIControl.h"

#include <string>
#include <string_view>

namespace Zividuz::Engine::UI::BasicControls {

class Label : public UIControl {
public:
    Label(IUIHost& manager, LocToken caption);

    void SetStylesheet(Stylesheet& stylesheet) override;
    void ReloadLocale(bool refresh) override;
    void OnDraw(Graphics::BatchManager& batches) override;
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;
    // The style to use.
    virtual StyleDescription* LoadStyles(Stylesheet& stylesheet) = 0;

    const LocToken& CaptionID() const { return captionID; }
    void SetCaptionID(const LocToken& caption);
    const std::string& DisplayedCaption() const { return displayedCaption; }
    // Leaves captionID alone, so the next ReloadLocale puts the token's text back in place of this
    // one.
    void SetDisplayedCaption(std::string_view text);

private:
    LocToken captionID;
    std::string displayedCaption;
};

} // namespace Zividuz::Engine::UI::BasicControls
