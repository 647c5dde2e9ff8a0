#pragma once
#include "Mouse.h"
#include "Vector2.h"

#include <cstdint>
#include <string>

union SDL_Event;

namespace Framework {

// Button bits of a pad state. The analog inputs also appear as virtual buttons, pressed
// once past half of their travel (after the dead zone).
enum class Buttons : std::uint32_t {
    None = 0,
    DPadUp = 0x1,
    DPadDown = 0x2,
    DPadLeft = 0x4,
    DPadRight = 0x8,
    Start = 0x10,
    Back = 0x20,
    LeftStick = 0x40,
    RightStick = 0x80,
    LeftShoulder = 0x100,
    RightShoulder = 0x200,
    BigButton = 0x800,
    A = 0x1000,
    B = 0x2000,
    X = 0x4000,
    Y = 0x8000,
    LeftThumbstickLeft = 0x200000,
    RightTrigger = 0x400000,
    LeftTrigger = 0x800000,
    RightThumbstickUp = 0x1000000,
    RightThumbstickDown = 0x2000000,
    RightThumbstickRight = 0x4000000,
    RightThumbstickLeft = 0x8000000,
    LeftThumbstickUp = 0x10000000,
    LeftThumbstickDown = 0x20000000,
    LeftThumbstickRight = 0x40000000,
};

constexpr Buttons operator|(Buttons a, Buttons b)
{
    return static_cast<Buttons>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr Buttons operator&(Buttons a, Buttons b)
{
    return static_cast<Buttons>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// How stick positions near the centre are cut away.
enum class GamePadDeadZone { None = 0, IndependentAxes = 1, Circular = 2 };

struct GamePadThumbSticks {
    Vector2 Left; // y up, each component in [-1, 1]
    Vector2 Right;
};

struct GamePadTriggers {
    float Left = 0.0f; // [0, 1]
    float Right = 0.0f;
};

struct GamePadDPad {
    ButtonState Up = ButtonState::Released;
    ButtonState Down = ButtonState::Released;
    ButtonState Left = ButtonState::Released;
    ButtonState Right = ButtonState::Released;
};

struct GamePadState {
    bool IsConnected = false;
    Buttons PressedButtons = Buttons::None;
    GamePadThumbSticks ThumbSticks;
    GamePadTriggers Triggers;
    GamePadDPad DPad;

    // True when every bit of `button` is down.
    bool IsButtonDown(Buttons button) const { return (PressedButtons & button) == button && button != Buttons::None; }
    bool IsButtonUp(Buttons button) const { return !IsButtonDown(button); }
};

struct GamePadCapabilities {
    bool IsConnected = false;
    std::string DisplayName; // the device's name, for telling pad families apart
    std::string Identifier;  // SDL's GUID text
    bool HasLeftVibrationMotor = false;
    bool HasRightVibrationMotor = false;
};

// Up to MaxCount SDL game controllers, given slots in the order they connect; a slot is
// freed when its pad disconnects and taken by the next pad waiting.
class GamePad {
public:
    static constexpr int MaxCount = 4;
    static constexpr float LeftStickDeadZone = 0.24f;
    static constexpr float RightStickDeadZone = 0.265f;
    static constexpr float TriggerDeadZone = 0.12f;
    static constexpr float ButtonThreshold = 0.5f;

    static GamePadState GetState(int index, GamePadDeadZone deadZone = GamePadDeadZone::IndependentAxes);
    static GamePadCapabilities GetCapabilities(int index);
    // Motor speeds in [0, 1] (low-frequency left, high-frequency right); false when the pad
    // is absent or cannot vibrate.
    static bool SetVibration(int index, float leftMotor, float rightMotor);

    // Applies a dead zone to raw stick positions (exposed for tests of the shaping).
    static Vector2 ApplyDeadZone(Vector2 stick, float deadZone, GamePadDeadZone mode);

    static void HandleEvent(const SDL_Event& event);
    // Closes every pad and forgets the slots.
    static void Reset();
};

} // namespace Framework
