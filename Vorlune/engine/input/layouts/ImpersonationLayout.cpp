/*
 * Maps keyboard, mouse and gamepad bindings to the controller values of a possessed human. The
 * constructor registers the actions, points the gamepad movement entries at one stick or the
 * d-pad, and then builds the scheme. Each step, ProcessControls derives movement and aim from the
 * polled actions and copies the remaining triggers. The aim path depends on the current input
 * type, and aimStick carries the smoothed stick between gamepad steps.
 */
#include "ImpersonationLayout.h"

#include "engine/input/GameInput.h"
#include "engine/input/PlayerControls.h"

#include "engine/math/Vector2Extensions.h"
#include "engine/configuration/ConfigurationFile.h"

#include <cmath>

namespace Zividuz::Engine {

namespace {
constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE;
constexpr InputType PAD = InputType::GAMEPAD;
constexpr KeyPollMode PRESSED = KeyPollMode::IS_PRESSED;
constexpr KeyPollMode DOWN = KeyPollMode::IS_DOWN;
} // namespace

ImpersonationLayout::ImpersonationLayout(ConfigurationFile& s, KeyCombinationManager& manager)
    : PlayerControlsLayout(manager),
      moveLeft(AddAction("moveLeft", {Setting(KBM, s.controlsKbHumanMoveLeft, PRESSED), Fixed(PAD, {}, PRESSED)})),
      moveRight(AddAction("moveRight", {Setting(KBM, s.controlsKbHumanMoveRight, PRESSED), Fixed(PAD, {}, PRESSED)})),
      moveUp(AddAction("moveUp", {Setting(KBM, s.controlsKbHumanMoveUp, PRESSED), Fixed(PAD, {}, PRESSED)})),
      moveDown(AddAction("moveDown", {Setting(KBM, s.controlsKbHumanMoveDown, PRESSED), Fixed(PAD, {}, PRESSED)})),
      settings(s)
{
    // One setting drives four entries, so it needs its own callback instead of a Setting binding.
    // Only its first code is used.
    ConnectConfig(s.controlsGamepadHumanMoveClimb, [this](ConfigurationField<KeyCombinationValue>& field) {
        ConfigureMovement(field.Value()[0]);
        MustRebuild = true;
    });
    // The movement actions start with empty gamepad entries; they must be filled before
    // BuildCombinations reads them.
    ConfigureMovement(s.controlsGamepadHumanMoveClimb.Value()[0]);
    look = &AddAction("look", {Setting(KBM, s.controlsKbHumanLook, PRESSED), Setting(PAD, s.controlsGamepadHumanLook, PRESSED)});
    run = &AddAction("run", {Setting(KBM, s.controlsKbHumanRun, PRESSED), Setting(PAD, s.controlsGamepadHumanRun, PRESSED)});
    interact = &AddAction("interact", {Setting(KBM, s.controlsKbHumanInteract, DOWN), Setting(PAD, s.controlsGamepadHumanInteract, DOWN)});
    offensive = &AddAction("offensive",
                           {Setting(KBM, s.controlsKbHumanOffensive, PRESSED), Setting(PAD, s.controlsGamepadHumanOffensive, PRESSED)});
    defensive = &AddAction("defensive",
                           {Setting(KBM, s.controlsKbHumanDefensive, PRESSED), Setting(PAD, s.controlsGamepadHumanDefensive, PRESSED)});
    endHuman = &AddAction("endHuman", {Setting(KBM, s.controlsKbHumanEndImpersonation, DOWN),
                                       Setting(PAD, s.controlsGamepadHumanEndImpersonation, DOWN)});
    BuildCombinations();
}

// Writes through gamepadIndex, so each movement action must keep its gamepad binding second. This
// changes only the entries: a caller has to build the scheme afterwards or raise MustRebuild.
void ImpersonationLayout::ConfigureMovement(GameKeyCode newConfig)
{
    using K = GameKeyCode;
    K left = K::RightThumbstickLeft, right = K::RightThumbstickRight, up = K::RightThumbstickUp, down = K::RightThumbstickDown;
    if (newConfig == K::DPadMove) {
        left = K::DPadLeft, right = K::DPadRight, up = K::DPadUp, down = K::DPadDown;
    } else if (newConfig == K::LeftStickMove) {
        left = K::LeftThumbstickLeft, right = K::LeftThumbstickRight, up = K::LeftThumbstickUp, down = K::LeftThumbstickDown;
    }
    moveLeft.entries[gamepadIndex].combination = KeyCombinationValue(left);
    moveRight.entries[gamepadIndex].combination = KeyCombinationValue(right);
    moveUp.entries[gamepadIndex].combination = KeyCombinationValue(up);
    moveDown.entries[gamepadIndex].combination = KeyCombinationValue(down);
}

void ImpersonationLayout::ProcessControls(PlayerControls& c)
{
    // While blocked, the defaults are written and no action is read, so a held key has no effect
    // on the controller.
    if (c.blockNonMenuKeys) {
        c.ResetValuesToDefault();
        return;
    }
    // Horizontal movement is all or nothing: right gives 1, left gives -1, and both together
    // cancel to 0. Vertical movement keeps the analog value, with down positive.
    const float h = (moveRight.IsTriggered() ? 1.0f : 0.0f) - (moveLeft.IsTriggered() ? 1.0f : 0.0f);
    const float v = moveDown.Value() - moveUp.Value();
    // A diagonal is no faster than a straight move.
    const Framework::Vector2 movement =
        Vector2Extensions::Clamp(Framework::Vector2(h, v), std::max(std::fabs(h), std::fabs(v)));
    c.x = movement.X;
    c.y = movement.Y;

    const bool gamepad = input.IsInputType(InputType::GAMEPAD);
    c.aimMode = gamepad ? ControllerAimMode::ATTACHED_AIM | ControllerAimMode::ATTACHED_MOVEMENT
                        : ControllerAimMode::ATTACHED_MOVEMENT;
    if (gamepad) {
        // The smoothed result lands in aimStick, which the code below reads instead of the raw
        // axis.
        PlayerControls::ProcessStickSmoothing(settings.controllerSmoothing.Value(), look->Axis2D(), aimStick);
        // Both axes must be under 0.05 to count as a centred stick. The facing then follows
        // horizontal movement, or else the sign of the previous aimX: an old aim of -0.7 becomes
        // -0.2, and so does an aim of exactly 0.
        if (std::fabs(aimStick.Y) < 0.05f && std::fabs(aimStick.X) < 0.05f) {
            // The human keeps facing its last side.
            if (std::fabs(c.x) > 0.05f)
                c.aimX = c.x > 0.0f ? 0.2f : -0.2f;
            else
                c.aimX = c.aimX > 0.0f ? 0.2f : -0.2f;
            c.aimY = 0.0f;
            c.isDefaultAim = true;
        } else {
            c.aimX = aimStick.X;
            // The stick's Y is negated here, whereas the mouse and keyboard axis below is used as
            // it is.
            c.aimY = -aimStick.Y;
            c.isDefaultAim = false;
        }
    } else {
        // Clears the stored stick so that an old position is not carried into the next gamepad
        // step.
        aimStick = {};
        const Framework::Vector2 axis = look->Axis2D();
        c.aimX = axis.X;
        c.aimY = axis.Y;
        c.isDefaultAim = false;
    }
    c.isMoving = movement != Framework::Vector2();
    c.isRunning = run->IsTriggered();
    // One binding feeds both interaction flags, and its IS_DOWN mode makes them true only in the
    // step the key goes down.
    c.interaction = c.interactionSpecial = interact->IsTriggered();
    c.offensiveAction = offensive->IsTriggered();
    c.defensiveAction = defensive->IsTriggered();
    // No action here supplies this flag, so it is cleared to stop an earlier value from lingering.
    c.utilityAction = false;
    c.impersonation = endHuman->IsTriggered();
}

} // namespace Zividuz::Engine
