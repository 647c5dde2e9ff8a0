/*
 * Maps keyboard, mouse and gamepad bindings to the creature's controller values. ProcessControls
 * sets the shared flags each step and then hands over to one of two device paths, which fill
 * movement, aim, interaction and aim mode. The gamepad path passes its smoothed stick through
 * padGrabAim, so the aim can trail the stick. UpdateInFrame refreshes the mouse aim between steps.
 */
#include "MonsterLayout.h"

#include "engine/input/GameInput.h"
#include "engine/input/PlayerControls.h"

#include "engine/configuration/ConfigurationFile.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {
constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE;
constexpr InputType PAD = InputType::GAMEPAD;
constexpr KeyPollMode PRESSED = KeyPollMode::IS_PRESSED;
constexpr KeyPollMode DOWN = KeyPollMode::IS_DOWN;
} // namespace

MonsterLayout::MonsterLayout(const IEngineTime& time, ConfigurationFile& s, KeyCombinationManager& manager)
    : PlayerControlsLayout(manager),
      move(AddAction("move", {Setting(KBM, s.controlsKbMonsterMove, PRESSED), Setting(PAD, s.controlsGamepadMonsterMove, PRESSED)})),
      look(AddAction("look", {Setting(KBM, s.controlsKbMonsterLook, PRESSED), Setting(PAD, s.controlsGamepadMonsterLook, PRESSED)})),
      tentacle(AddAction("tentacle", {Setting(KBM, s.controlsKbMonsterGrabTentacle, PRESSED),
                                      Setting(PAD, s.controlsGamepadMonsterTentacle, PRESSED)})),
      grab(AddAction("grab", {Setting(PAD, s.controlsGamepadMonsterGrab, PRESSED)})),
      roar(AddAction("roar", {Setting(KBM, s.controlsKbMonsterRoar, PRESSED), Setting(PAD, s.controlsGamepadMonsterRoar, PRESSED)})),
      offensive(AddAction("offensive", {Setting(KBM, s.controlsKbMonsterOffensive, PRESSED),
                                        Setting(PAD, s.controlsGamepadMonsterOffensive, PRESSED)})),
      defensive(AddAction("defensive", {Setting(KBM, s.controlsKbMonsterDefensive, PRESSED),
                                        Setting(PAD, s.controlsGamepadMonsterDefensive, PRESSED)})),
      interact(AddAction("interact", {Setting(KBM, s.controlsKbMonsterInteract, DOWN),
                                      Setting(PAD, s.controlsGamepadMonsterInteract, DOWN)})),
      impersonation(AddAction("impersonation", {Setting(KBM, s.controlsKbMonsterImpersonation, DOWN),
                                                Setting(PAD, s.controlsGamepadMonsterImpersonation, DOWN)})),
      padGrabAim(time, {}, 1.0f), settings(s)
{
    // Runs once every action is registered, since the scheme is built from the list AddAction
    // fills.
    BuildCombinations();
}

void MonsterLayout::ProcessControls(PlayerControls& c)
{
    if (c.blockNonMenuKeys) {
        c.ResetValuesToDefault();
        return;
    }
    c.isMoving = move.IsTriggered();
    // These flags have no binding in this layout, so they are cleared each step and cannot keep an
    // earlier value.
    c.isRotating = c.isSwitching = c.isDefaultAim = c.isSneaking = c.splitAction = false;
    c.interactionSpecial = interact.IsTriggered();
    c.impersonation = impersonation.IsTriggered();
    c.offensiveAction = offensive.IsTriggered();
    c.defensiveAction = defensive.IsTriggered();
    c.utilityAction = roar.IsTriggered();
    if (input.IsInputType(InputType::GAMEPAD))
        ProcessGamepadControls(c);
    else
        ProcessMouseKeyboardControls(c);
}

void MonsterLayout::ProcessGamepadControls(PlayerControls& c)
{
    // On the gamepad the tentacle action supplies both the interaction flag and the aim axis,
    // while grab supplies the trigger separately.
    c.interaction = tentacle.IsTriggered();
    c.interactionTrigger = grab.IsTriggered();
    PlayerControls::ProcessStickSmoothing(settings.controllerSmoothing.Value(), tentacle.Axis2D(), aimStick);
    c.x = move.Axis2D().X;
    c.y = -move.Axis2D().Y;

    // Fast stick movements while grabbing make the aim follow at once; otherwise it drifts.
    const Framework::Vector2 previous = padGrabAim.target;
    // The old target has to be saved first; otherwise the distance below would compare the stick
    // with itself and be 0.
    padGrabAim.target = aimStick;
    const float p = c.interaction ? Framework::Vector2::DistanceSquared(aimStick, previous) : 0.0f;
    // Maps the squared stick travel to a speed from 0.5 to 1000. Moving 0.5 while grabbing gives
    // 0.25 * 999.5 + 0.5 = 250.375; without a grab p is 0 and the speed stays at 0.5.
    padGrabAim.sweepSpeed = std::clamp(p, 0.0f, 1.0f) * 999.5f + 0.5f;
    padGrabAim.ProcessLinearInUpdate();

    c.aimX = padGrabAim.current.X;
    c.aimY = -padGrabAim.current.Y;
    // Gives impersonation a direction when the aim is exactly zero, after the sweep and without
    // changing padGrabAim.
    if (c.aimX == 0.0f && c.aimY == 0.0f && c.impersonation)
        c.aimY = -0.1f;
    c.aimMode = ControllerAimMode::ATTACHED_AIM | ControllerAimMode::ATTACHED_MOVEMENT;
}

void MonsterLayout::ProcessMouseKeyboardControls(PlayerControls& c)
{
    aimStick = {};
    // With mouse and keyboard, one action drives both flags, as grab has no binding for these
    // devices.
    c.interaction = c.interactionTrigger = tentacle.IsTriggered();
    c.aimMode = ControllerAimMode::NONE;
    const Framework::Vector2 axis = look.Axis2D();
    // The same look axis serves as movement direction and aim; isMoving, set earlier from the move
    // action, tells whether movement is requested.
    c.x = c.aimX = axis.X;
    c.y = c.aimY = axis.Y;
}

void MonsterLayout::UpdateInFrame(PlayerControls& c)
{
    // Only the aim is refreshed here; x and y keep the values of the last step. Gamepad aim is
    // left alone because its sweep advances in ProcessControls.
    if (input.IsInputType(InputType::KEYBOARD_AND_MOUSE)) {
        const Framework::Vector2 axis = look.Axis2D();
        c.aimX = axis.X;
        c.aimY = axis.Y;
    }
}

} // namespace Zividuz::Engine
