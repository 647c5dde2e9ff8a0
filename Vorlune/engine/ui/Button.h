#pragma once
// A selectable with a caption whose style follows its state (regular, selected, pressed,
// disabled), with sounds on activation and selection. Subclasses pick the named styles.
#include "engine/localization/LocToken.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventArgs.h"

#include <string>
#include <string_view>

namespace Zividuz::Engine::UI {
struct SoundStyleDescription;
}

namespace Zividuz::Engine::UI::BasicControls {

class Button : public Selectable {
public:
    Button(IUIHost& manager, LocToken caption, UIEventHandler onAction = {});

    // Clears the style slots and the sound style, loads them, then takes the state's style.
    void SetStylesheet(Stylesheet& stylesheet) override;
    void ReloadLocale(bool refresh) override;
    void OnDraw(Graphics::BatchManager& batches) override;
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;
    // Fills every style slot and the sound style.
    virtual void LoadStyles(Stylesheet& stylesheet) = 0;
    // Disabled, then pressed, then selected, then regular.
    virtual void UpdateStyle();

    const LocToken& CaptionID() const { return captionID; }
    void SetCaptionID(const LocToken& caption);
    const std::string& DisplayedCaption() const { return displayedCaption; }
    // Shown until the next change of language or caption.
    void SetDisplayedCaption(std::string_view text);

protected:
    StyleDescription* regularStyle = nullptr;
    StyleDescription* selectedStyle = nullptr;
    StyleDescription* activeStyle = nullptr;
    StyleDescription* disabledStyle = nullptr;
    const SoundStyleDescription* soundStyle = nullptr;

private:
    void PlaySound(bool activate);

    LocToken captionID;
    std::string displayedCaption;
};

} // namespace Zividuz::Engine::UI::BasicControls
