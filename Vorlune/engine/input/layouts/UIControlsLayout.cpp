/*
 * Registers the menu actions with fixed keys and builds their scheme once in the constructor. No
 * binding comes from a settings field, so nothing here subscribes to changes or raises
 * MustRebuild. Callers read the results through the public action references.
 */
#include "UIControlsLayout.h"

#include "engine/input/GameInput.h"

namespace Zividuz::Engine {

namespace {
using K = GameKeyCode;
constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE;
constexpr InputType PAD = InputType::GAMEPAD;
constexpr KeyPollMode PRESSED = KeyPollMode::IS_PRESSED;
constexpr KeyPollMode DOWN = KeyPollMode::IS_DOWN;
} // namespace

// Several entries in one action are alternatives, such as Enter or Space for uiAction. Escape
// belongs to both uiExit and uiBack, so one press can trigger both. Alt+Enter shares Enter with
// uiAction; the level check in KeyCombinationState::Poll lets the longer combination claim the
// key. Directions and mouse buttons use IS_PRESSED and stay triggered while held, unlike the
// IS_DOWN actions.
UIControlsLayout::UIControlsLayout(KeyCombinationManager& manager)
    : ControlsLayout(manager),
      uiExit(AddAction("uiExit", {Fixed(KBM, K::Escape, DOWN), Fixed(PAD, K::PadStart, DOWN), Fixed(PAD, K::PadBack, DOWN)})),
      uiBack(AddAction("uiBack", {Fixed(KBM, K::Escape, DOWN), Fixed(PAD, GameInput::platformGamepadBack, DOWN)})),
      uiUp(AddAction("uiUp", {Fixed(KBM, K::Up, PRESSED), Fixed(PAD, K::DPadUp, PRESSED), Fixed(PAD, K::LeftThumbstickUp, PRESSED),
                              Fixed(PAD, K::RightThumbstickUp, PRESSED)})),
      uiDown(AddAction("uiDown", {Fixed(KBM, K::Down, PRESSED), Fixed(PAD, K::DPadDown, PRESSED),
                                  Fixed(PAD, K::LeftThumbstickDown, PRESSED), Fixed(PAD, K::RightThumbstickDown, PRESSED)})),
      uiLeft(AddAction("uiLeft", {Fixed(KBM, K::Left, PRESSED), Fixed(PAD, K::DPadLeft, PRESSED),
                                  Fixed(PAD, K::LeftThumbstickLeft, PRESSED), Fixed(PAD, K::RightThumbstickLeft, PRESSED)})),
      uiRight(AddAction("uiRight", {Fixed(KBM, K::Right, PRESSED), Fixed(PAD, K::DPadRight, PRESSED),
                                    Fixed(PAD, K::LeftThumbstickRight, PRESSED), Fixed(PAD, K::RightThumbstickRight, PRESSED)})),
      uiAction(AddAction("uiAction", {Fixed(KBM, K::Enter, DOWN), Fixed(KBM, K::Space, DOWN),
                                      Fixed(PAD, GameInput::platformGamepadExecute, DOWN)})),
      mouseClick(AddAction("mouseClick", {Fixed(KBM, K::LeftMouseButton, PRESSED)})),
      altMouseClick(AddAction("altMouseClick", {Fixed(KBM, K::RightMouseButton, PRESSED)})),
      fullScreenToggle(AddAction("fullScreenToggle", {Fixed(KBM, {K::LeftAlt, K::Enter}, DOWN), Fixed(KBM, {K::RightAlt, K::Enter}, DOWN)}))
{
    // Must follow all the AddAction calls, because an action added later would be absent from the
    // scheme.
    BuildCombinations();
}

} // namespace Zividuz::Engine
