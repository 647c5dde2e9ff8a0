#pragma once
// The key prompt: asks for the key combination of an action, shows the held keys as glyphs and
// takes the combination once every key of it is released.
#include "graphics/glyphs/ControllerVendorCode.h"
#include "engine/input/InputType.h"
#include "engine/input/combinations/KeyCombinationValue.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/popups/PopupTypes.h"
#include "graphics/GlyphedString.h"

namespace Zividuz::Engine {
class IGlyphedStringHost;
}

namespace Zividuz::Engine::UI::Popups {

// What the prompt reads beyond the controls' host: the held keys, the exit key and the glyphs.
class IKeyPromptInput {
public:
    virtual ~IKeyPromptInput() = default;
    // Adds each held key of the listened families that the combination lacks (at most two,
    // never Escape); true while any such key is held.
    virtual bool ProbeCombination(KeyCombinationValue& combination, InputType listened) = 0;
    virtual bool IsExitPressed() const = 0;
    virtual IGlyphedStringHost& GlyphHost() = 0;
};

class KeyPopupLabel final : public BasicControls::Label {
public:
    KeyPopupLabel(IUIHost& manager, KeyPopupLabelType type) : Label(manager, LocToken::EMPTY), type(type) {}
    StyleDescription* LoadStyles(Stylesheet& stylesheet) override;

private:
    KeyPopupLabelType type;
};

class KeyPromptContainer final : public UIContainer {
public:
    static constexpr int32_t margin = 10;
    // The glyph line sits this far below the middle of the client box.
    static constexpr float keyLineOffset = 22.0f;

    KeyPromptContainer(IUIHost& manager, IKeyPromptInput& input);

    void SetPopup(const LocToken& action, InputType listened, ControllerVendorCode vendor);
    void SetStylesheet(Stylesheet& stylesheet) override;
    void Update(InputState& input) override;
    void OnDraw(Graphics::BatchManager& batches) override;

    KeyPromptState State() const { return state; }
    const KeyCombinationValue& KeyCombination() const { return keyCombination; }
    const GlyphedString& KeyString() const { return keyString; }
    const KeyPopupLabel& RequestLabel() const { return label; }
    const KeyPopupLabel& ActionLabel() const { return actionLabel; }
    // Where the glyph line is drawn.
    Framework::Vector2 KeyLinePosition() const;

private:
    IKeyPromptInput& keys;
    KeyPopupLabel& label;
    KeyPopupLabel& actionLabel;
    InputType inputType = InputType::NONE;
    GlyphedString keyString;
    KeyCombinationValue keyCombination;
    KeyPromptState state = KeyPromptState::INIT;
};

} // namespace Zividuz::Engine::UI::Popups
