/*
 * Keeps a fixed set of controller slots up to date from SDL events and turns a slot into a
 * GamePadState on request. HandleEvent opens and closes controllers and records button and axis
 * changes; GetState reads just those records, so it is as fresh as the last event passed in. Raw
 * axis values are stored, and dead zones are applied on each read, which lets callers choose the
 * mode per call. The slots are shared by the whole process without a lock.
 */
#include "GamePad.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Framework {

namespace {

struct Slot {
    // Null marks a free slot; the other fields count only while this is set.
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::string name;
    std::string guid;
    std::uint32_t buttons = 0; // framework bits of the digital buttons
    std::array<Sint16, SDL_CONTROLLER_AXIS_MAX> axes{};
};

// Made on first use. The array never grows, so pointers to slots stay valid.
std::array<Slot, GamePad::MaxCount>& Slots()
{
    static std::array<Slot, GamePad::MaxCount> slots;
    return slots;
}

// Finds a slot by SDL's instance id, which stays with a pad while it is connected, unlike its
// device index.
Slot* SlotOf(SDL_JoystickID id)
{
    for (Slot& s : Slots())
        if (s.controller && s.id == id)
            return &s;
    return nullptr;
}

Slot* ConnectedSlot(int index)
{
    if (index < 0 || index >= GamePad::MaxCount)
        return nullptr;
    Slot& s = Slots()[static_cast<std::size_t>(index)];
    return s.controller ? &s : nullptr;
}

// Zero for a button without a framework bit, which makes setting or clearing it in HandleEvent a
// no-op.
std::uint32_t ButtonBit(int sdlButton)
{
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<std::uint32_t>(Buttons::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<std::uint32_t>(Buttons::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<std::uint32_t>(Buttons::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<std::uint32_t>(Buttons::Y);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<std::uint32_t>(Buttons::Back);
    case SDL_CONTROLLER_BUTTON_GUIDE: return static_cast<std::uint32_t>(Buttons::BigButton);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<std::uint32_t>(Buttons::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<std::uint32_t>(Buttons::LeftStick);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<std::uint32_t>(Buttons::RightStick);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<std::uint32_t>(Buttons::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<std::uint32_t>(Buttons::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<std::uint32_t>(Buttons::DPadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<std::uint32_t>(Buttons::DPadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<std::uint32_t>(Buttons::DPadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<std::uint32_t>(Buttons::DPadRight);
    default: return 0;
    }
}

void Open(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A pad can be offered more than once, as the removal case in HandleEvent tries every device
    // again; one that already has a slot is left alone.
    if (id < 0 || SlotOf(id))
        return;
    auto& slots = Slots();
    auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.controller; });
    if (free == slots.end())
        return; // waits until a slot frees
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c)
        return;
    Slot& s = *free;
    s = Slot{};
    s.controller = c;
    s.id = id;
    const char* name = SDL_GameControllerName(c);
    s.name = name ? name : "";
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    s.guid = guid;
    // Events tell only of changes, so what is held or tilted at this moment is read once here.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
            s.buttons |= ButtonBit(b);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        s.axes[static_cast<std::size_t>(a)] = SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a));
}

// Closes the controller before the slot is cleared, since the slot holds the only pointer to it. A
// free slot just stays free.
void Close(Slot& s)
{
    if (s.controller)
        SDL_GameControllerClose(s.controller);
    s = Slot{};
}

// Sint16 reaches down to -32768, which divides to slightly below -1; the clamp keeps both
// directions equal.
float StickAxis(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// Beyond the dead zone the rest is stretched back to 0..1, so the value does not jump at the edge:
// with a dead zone of 0.2, 0.6 gives 0.5. Both modes other than None act the same here.
float ShapeTrigger(Sint16 v, GamePadDeadZone mode)
{
    const float t = std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f);
    if (mode == GamePadDeadZone::None)
        return t;
    return t <= GamePad::TriggerDeadZone ? 0.0f : (t - GamePad::TriggerDeadZone) / (1.0f - GamePad::TriggerDeadZone);
}

// NaN would pass through std::clamp and has no defined result in lround, so it becomes 0, as
// infinities do.
float Clean(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

} // namespace

// Expects deadZone from 0 to below 1, as 1 - deadZone is a divisor.
Vector2 GamePad::ApplyDeadZone(Vector2 stick, float deadZone, GamePadDeadZone mode)
{
    switch (mode) {
    case GamePadDeadZone::None:
        return {std::clamp(stick.X, -1.0f, 1.0f), std::clamp(stick.Y, -1.0f, 1.0f)};
    case GamePadDeadZone::IndependentAxes: {
        auto axis = [deadZone](float v) {
            const float a = std::min(std::fabs(v), 1.0f);
            if (a <= deadZone)
                return 0.0f;
            // Works on the size and puts the sign back: with a dead zone of 0.2, -0.6 gives -0.5.
            return std::copysign((a - deadZone) / (1.0f - deadZone), v);
        };
        return {axis(stick.X), axis(stick.Y)};
    }
    case GamePadDeadZone::Circular: {
        const float length = stick.Length();
        // Also keeps a centred stick, of length 0, from the division below.
        if (length <= deadZone)
            return {};
        // Shapes the length and keeps the direction. With a dead zone of 0.2, (0.3, 0.4) has
        // length 0.5, shaped to 0.375, and gives (0.225, 0.3). A corner such as (1, 1) is cut to
        // length 1.
        const float shaped = (std::min(length, 1.0f) - deadZone) / (1.0f - deadZone);
        return {stick.X / length * shaped, stick.Y / length * shaped};
    }
    }
    return stick;
}

GamePadState GamePad::GetState(int index, GamePadDeadZone deadZone)
{
    GamePadState state;
    const Slot* s = ConnectedSlot(index);
    if (!s)
        return state;
    state.IsConnected = true;
    // SDL's y axes point down; the state's point up.
    const Vector2 left(StickAxis(s->axes[SDL_CONTROLLER_AXIS_LEFTX]), -StickAxis(s->axes[SDL_CONTROLLER_AXIS_LEFTY]));
    const Vector2 right(StickAxis(s->axes[SDL_CONTROLLER_AXIS_RIGHTX]), -StickAxis(s->axes[SDL_CONTROLLER_AXIS_RIGHTY]));
    state.ThumbSticks.Left = ApplyDeadZone(left, LeftStickDeadZone, deadZone);
    state.ThumbSticks.Right = ApplyDeadZone(right, RightStickDeadZone, deadZone);
    state.Triggers.Left = ShapeTrigger(s->axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT], deadZone);
    state.Triggers.Right = ShapeTrigger(s->axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT], deadZone);

    // A copy, so the stick and trigger bits added below never enter the slot, where no release
    // event would clear them.
    std::uint32_t bits = s->buttons;
    auto virtualButton = [&bits](bool down, Buttons b) {
        if (down)
            bits |= static_cast<std::uint32_t>(b);
    };
    // Tests the shaped values, so the dead zone mode also affects when a stick or trigger counts
    // as a button. A value exactly at the threshold is not pressed.
    const Vector2 l = state.ThumbSticks.Left, r = state.ThumbSticks.Right;
    virtualButton(l.X < -ButtonThreshold, Buttons::LeftThumbstickLeft);
    virtualButton(l.X > ButtonThreshold, Buttons::LeftThumbstickRight);
    virtualButton(l.Y > ButtonThreshold, Buttons::LeftThumbstickUp);
    virtualButton(l.Y < -ButtonThreshold, Buttons::LeftThumbstickDown);
    virtualButton(r.X < -ButtonThreshold, Buttons::RightThumbstickLeft);
    virtualButton(r.X > ButtonThreshold, Buttons::RightThumbstickRight);
    virtualButton(r.Y > ButtonThreshold, Buttons::RightThumbstickUp);
    virtualButton(r.Y < -ButtonThreshold, Buttons::RightThumbstickDown);
    virtualButton(state.Triggers.Left > ButtonThreshold, Buttons::LeftTrigger);
    virtualButton(state.Triggers.Right > ButtonThreshold, Buttons::RightTrigger);
    state.PressedButtons = static_cast<Buttons>(bits);

    // Asks the state itself, so PressedButtons has to be filled in first.
    auto dpad = [&state](Buttons b) { return state.IsButtonDown(b) ? ButtonState::Pressed : ButtonState::Released; };
    state.DPad = {dpad(Buttons::DPadUp), dpad(Buttons::DPadDown), dpad(Buttons::DPadLeft), dpad(Buttons::DPadRight)};
    return state;
}

GamePadCapabilities GamePad::GetCapabilities(int index)
{
    GamePadCapabilities caps;
    const Slot* s = ConnectedSlot(index);
    if (!s)
        return caps;
    caps.IsConnected = true;
    caps.DisplayName = s->name;
    caps.Identifier = s->guid;
    // SDL gives one answer for the whole pad, so both motors report the same.
    const bool rumble = SDL_GameControllerHasRumble(s->controller) == SDL_TRUE;
    caps.HasLeftVibrationMotor = rumble;
    caps.HasRightVibrationMotor = rumble;
    return caps;
}

bool GamePad::SetVibration(int index, float leftMotor, float rightMotor)
{
    Slot* s = ConnectedSlot(index);
    if (!s)
        return false;
    // The left motor is SDL's low-frequency one, the right its high-frequency one. 0.5 becomes
    // 32768 of 65535, and 0 for both stops the vibration.
    const auto low = static_cast<Uint16>(std::lround(Clean(leftMotor) * 65535.0f));
    const auto high = static_cast<Uint16>(std::lround(Clean(rightMotor) * 65535.0f));
    // Vibration lasts until changed; SDL wants a duration, so ask for its longest.
    return SDL_GameControllerRumble(s->controller, low, high, SDL_HAPTIC_INFINITY) == 0;
}

void GamePad::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index; in the other controller events it is the instance id that
        // SlotOf looks for.
        Open(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Slot* s = SlotOf(event.cdevice.which)) {
            Close(*s);
            // A pad that found no free slot takes this one.
            for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
                Open(i);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Slot* s = SlotOf(event.cbutton.which)) {
            const std::uint32_t bit = ButtonBit(event.cbutton.button);
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                s->buttons |= bit;
            else
                s->buttons &= ~bit;
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        // The axis number comes from the event and indexes the array, so it is checked first.
        // Events of pads without a slot are dropped.
        if (Slot* s = SlotOf(event.caxis.which); s && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
            s->axes[event.caxis.axis] = event.caxis.value;
        break;
    default:
        break;
    }
}

// Frees all slots. A pad still plugged in comes back only with a new device-added event.
void GamePad::Reset()
{
    for (Slot& s : Slots())
        Close(s);
}

} // namespace Framework
