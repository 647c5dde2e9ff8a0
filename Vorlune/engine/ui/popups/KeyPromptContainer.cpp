/*
 * Captures a key combination in steps: INIT waits for release, WAITING_FOR_INPUT for a first
 * press, CAPTURING follows the held keys, and letting go gives FINISHED, while the exit key gives
 * INTERRUPTED. SetPopup() restarts the sequence for an action, Update() advances it by probing the
 * keys, and OnDraw() shows the keys held so far. The owner reads the state after each update to
 * learn when to close the prompt.
 */
#include "engine/ui/popups/KeyPromptContainer.h"

#include "engine/math/VorluneVector2Extensions.h"
#include "engine/ui/Centered.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/UILocalization.h"
#include "graphics/BatchManagerDrawing.h"
#include "graphics/IGlyphedStringHost.h"

namespace Zividuz::Engine::UI::Popups {

namespace {
constexpr int32_t keyStringCapacity = 4;

const LocToken& RequestToken(InputType listened, ControllerVendorCode vendor)
{
    // The vendor matters only when a gamepad is listened to; a vendor without its own case gets
    // the default prompt.
    if (!SharesFlag(listened, InputType::GAMEPAD))
        return UILocalization::MENU_OPTIONS_KEY_PROMPT();
    switch (vendor) {
    case ControllerVendorCode::PLAYSTATION: return UILocalization::MENU_OPTIONS_GAMEPAD_PROMPT_PS();
    case ControllerVendorCode::NINTENDO: return UILocalization::MENU_OPTIONS_GAMEPAD_PROMPT_NINTENDO();
    case ControllerVendorCode::NINTENDO_SWITCH: return UILocalization::MENU_OPTIONS_GAMEPAD_PROMPT_NSWITCH();
    case ControllerVendorCode::NINTENDO_SWITCH_PRO: return UILocalization::MENU_OPTIONS_GAMEPAD_PROMPT_NSPRO();
    default: return UILocalization::MENU_OPTIONS_GAMEPAD_PROMPT_XBOX();
    }
}
} // namespace

StyleDescription* KeyPopupLabel::LoadStyles(Stylesheet& stylesheet)
{
    // Any type other than the action and key labels takes the main label's style.
    const char* name = type == KeyPopupLabelType::ACTION_LABEL ? "key_popup_action_label"
                       : type == KeyPopupLabelType::KEY_LABEL  ? "key_popup_key_label"
                                                               : "key_popup_main_label";
    return &stylesheet.GetStyle(name, manager.StyleContext());
}

KeyPromptContainer::KeyPromptContainer(IUIHost& manager, IKeyPromptInput& input)
    : UIContainer(manager), keys(input),
      label(AddChild(std::make_unique<KeyPopupLabel>(manager, KeyPopupLabelType::MAIN_LABEL))),
      actionLabel(AddChild(std::make_unique<KeyPopupLabel>(manager, KeyPopupLabelType::ACTION_LABEL))),
      keyString(input.GlyphHost(), keyStringCapacity)
{
    // Makes the manager's queue narrow the viewport to this container's visible rectangle around
    // OnDraw().
    IsClipping = true;
    SetLayout(std::make_unique<Centered>(*this, margin, 0));
}

void KeyPromptContainer::SetPopup(const LocToken& action, InputType listened, ControllerVendorCode vendor)
{
    actionLabel.SetCaptionID(action);
    // The same container serves each prompt in turn, so the state, combination and key text of the
    // last one are reset here.
    state = KeyPromptState::INIT;
    label.SetCaptionID(RequestToken(listened, vendor));
    keyCombination = KeyCombinationValue();
    keyString.Begin();
    inputType = listened;
    SetLayoutDirty();
}

void KeyPromptContainer::SetStylesheet(Stylesheet& stylesheet)
{
    UIContainer::SetStylesheet(stylesheet);
    // Applied after the base call, so the overlay style is the one this container ends up with.
    SetStyle(&stylesheet.GetStyle("popup_overlay", manager.StyleContext()));
}

void KeyPromptContainer::Update(InputState& input)
{
    if (state == KeyPromptState::INTERRUPTED)
        return;
    UIContainer::Update(input);
    // Tested before the keys are probed, so a step with the exit key pressed ends the prompt even
    // in the middle of a capture.
    if (keys.IsExitPressed()) {
        state = KeyPromptState::INTERRUPTED;
        return;
    }
    if (state == KeyPromptState::INIT) {
        // The key that opened the prompt must be let go before anything is taken.
        if (!keys.ProbeCombination(keyCombination, inputType)) {
            state = KeyPromptState::WAITING_FOR_INPUT;
            // The probes made during INIT write into the same combination, so the opening key is
            // dropped before capturing starts.
            keyCombination = KeyCombinationValue();
        }
        return;
    }
    if (state != KeyPromptState::WAITING_FOR_INPUT && state != KeyPromptState::CAPTURING)
        return;
    const uint8_t heldBefore = keyCombination.count;
    if (keys.ProbeCombination(keyCombination, inputType)) {
        state = KeyPromptState::CAPTURING;
        // The text is rebuilt when the number of keys changes, for example from 1 to 2, and not on
        // each step they are held.
        if (keyCombination.count != heldBefore) {
            keyString.Begin();
            keyCombination.AppendToGlyphedString(keyString.Sink());
        }
    } else if (state == KeyPromptState::CAPTURING) {
        // Reached on the first probe that finds nothing held after a capture; while still waiting,
        // an empty probe changes nothing.
        state = KeyPromptState::FINISHED;
    }
}

Framework::Vector2 KeyPromptContainer::KeyLinePosition() const
{
    const Framework::Rectangle &box = absoluteClientRect;
    // Centres the text across the box: at X 100 with width 400 and text 80 wide it starts at 100 +
    // (400 - 80) * 0.5 = 260. Vertically it starts at the middle of the box plus keyLineOffset.
    // The box must have been laid out first.
    const Framework::Vector2 p(static_cast<float>(box.X) +
                                   (static_cast<float>(box.Width) - keyString.Measurement().X) * 0.5f,
                               static_cast<float>(box.Y) + static_cast<float>(box.Height) * 0.5f + keyLineOffset);
    return VorluneVector2Extensions::ReturnRound(p);
}

void KeyPromptContainer::OnDraw(Graphics::BatchManager& batches)
{
    // The base draws first, so the key text lies over the container's own picture.
    UIContainer::OnDraw(batches);
    Graphics::BatchManagerDrawing drawing(batches);
    keyString.Draw(drawing, KeyLinePosition(), Framework::Color::White());
}

} // namespace Zividuz::Engine::UI::Popups
