/*
 * Turns polled input into one step's navigation bits and mouse edges. UpdateFrame stores the
 * latest pointer position, which UpdatePhysicsFrame compares with the one seen by the previous
 * step. Keys and directions pass through ProcessStroke, which records held bits in lowLevelNav and
 * lets strokeDelay decide whether they also reach Navigation. Edges come from values kept from the
 * step before, so a second call within a step would lose them.
 */
#include "engine/ui/InputState.h"

#include "engine/input/GameInput.h"
#include "engine/input/layouts/UIControlsLayout.h"

namespace Zividuz::Engine::UI {

// The first callback captures this and reads lowLevelNav when called, so it sees the bits as they
// stand at that moment.
InputState::InputState(const IEngineTime& engine)
    : strokeDelay(
          engine, [this](UINavigation n) { return HasFlag(lowLevelNav, n); },
          [](UINavigation a, UINavigation b) { return HasFlag(a, b); })
{
}

void InputState::ProcessStroke(UINavigation bit, bool held)
{
    if (held)
        lowLevelNav |= bit;
    // The held bit is recorded above before strokeDelay is asked, since its callback reads
    // lowLevelNav.
    if (strokeDelay.ProcessStroke(bit))
        Navigation |= bit;
}

void InputState::ProcessDirection(UINavigation bit, float value, int32_t oppositeFrames, int32_t& frames)
{
    // A direction is ignored while the opposite one's countdown runs. The negated comparison also
    // rejects NaN.
    if (oppositeFrames != 0 || !(value > 0.5f))
        return;
    ProcessStroke(bit, true);
    frames = maxDirectionFrames;
}

void InputState::UpdatePhysicsFrame(const GameInput&, const UIControlsLayout& layout)
{
    Held held;
    held.action = layout.uiAction.IsTriggered();
    held.mouseClick = layout.mouseClick.IsTriggered();
    held.altMouseClick = layout.altMouseClick.IsTriggered();
    held.back = layout.uiBack.IsTriggered();
    held.left = layout.uiLeft.Value();
    held.up = layout.uiUp.Value();
    held.right = layout.uiRight.Value();
    held.down = layout.uiDown.Value();
    UpdatePhysicsFrame(held);
}

void InputState::UpdatePhysicsFrame(const Held& held)
{
    IsMouseCaptured = false;
    // lowLevelNav still holds the previous step's keys here.
    strokeDelay.CleanUp();
    Navigation = UINavigation::NONE;
    lowLevelNav = UINavigation::NONE;

    const bool action = held.action;
    if (action && !oldActionTriggered)
        Navigation |= UINavigation::ACTION_DOWN;
    if (!action && oldActionTriggered)
        Navigation |= UINavigation::ACTION_UP;
    oldActionTriggered = action;

    oldIsMouseClick = isMouseClick;
    oldIsAltMouseClick = isAltMouseClick;
    isMouseClick = held.mouseClick;
    isAltMouseClick = held.altMouseClick;
    if (isMouseClick || isAltMouseClick)
        IsPointerAwake = true;

    // Counted down before the directions are read; a held direction refills its own count, a
    // released one lets it run out.
    for (int32_t* frames : {&leftFrames, &rightFrames, &upFrames, &downFrames})
        if (*frames > 0)
            --*frames;

    // A key stroked earlier in the step keeps the repeat while held, so the order matters.
    if (isMouseClick)
        ProcessStroke(UINavigation::MOUSE_PRESSED, true);
    if (isAltMouseClick)
        ProcessStroke(UINavigation::ALT_MOUSE_PRESSED, true);
    if (action)
        ProcessStroke(UINavigation::ACTION, true);
    if (held.back)
        ProcessStroke(UINavigation::BACK, true);
    // LEFT precedes RIGHT and UP precedes DOWN: with both held from rest, the first one's nonzero
    // count blocks the second.
    ProcessDirection(UINavigation::LEFT, held.left, rightFrames, leftFrames);
    ProcessDirection(UINavigation::UP, held.up, downFrames, upFrames);
    ProcessDirection(UINavigation::RIGHT, held.right, leftFrames, rightFrames);
    ProcessDirection(UINavigation::DOWN, held.down, upFrames, downFrames);

    // Covers the movement since the last step, however many frames updated MousePosition in
    // between.
    MouseDelta = MousePosition - oldMousePosition;
    if (MousePosition != oldMousePosition) {
        IsMouseUpdated = true;
        oldMousePosition = MousePosition;
    } else {
        IsMouseUpdated = false;
    }

    IsMouseClickDown = isMouseClick && !oldIsMouseClick;
    IsMouseClickUp = !isMouseClick && oldIsMouseClick;
    IsAltMouseClickDown = isAltMouseClick && !oldIsAltMouseClick;
    IsAltMouseClickUp = !isAltMouseClick && oldIsAltMouseClick;
}

void InputState::UpdateFrame(const GameInput& input)
{
    const Framework::Vector2 mouse = input.ScreenMousePosition();
    MousePosition = {Framework::SaturatingCast<int>(mouse.X), Framework::SaturatingCast<int>(mouse.Y)};
    IsMouseUsed = input.IsInputType(InputType::MOUSE);
    // The first sample just sets the resting position, so a pointer that has not moved stays
    // asleep until it leaves that place or a button is pressed.
    if (!hasPointerSample) {
        hasPointerSample = true;
        restingPosition = MousePosition;
        IsPointerAwake = false;
    } else if (MousePosition != restingPosition) {
        IsPointerAwake = true;
    }
}

} // namespace Zividuz::Engine::UI
