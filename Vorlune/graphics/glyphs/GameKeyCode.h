#pragma once
// Every input the game can bind: keyboard keys (the framework's key values), mouse buttons,
// pad buttons and analog directions, and the two-axis inputs. The top four bits give the kind.
// The member names are the text form of bindings in the settings and the console.
#include "Keys.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Zividuz::Engine {

enum class GameKeyCode : uint32_t {
    None = 0,
    _KEYBOARD = 0,
    // Keyboard keys: Framework::Keys, value for value and name for name.
#define VORLUNE_GAME_KEY_ENUMERATOR(name, value) name = value,
    VORLUNE_FRAMEWORK_KEYS(VORLUNE_GAME_KEY_ENUMERATOR)
#undef VORLUNE_GAME_KEY_ENUMERATOR

    _UNKNOWN = 0x10000000,
    _MOUSE = 0x40000000,
    LeftMouseButton = 0x40000001,
    MiddleMouseButton = 0x40000002,
    RightMouseButton = 0x40000003,
    XButton1 = 0x40000004,
    XButton2 = 0x40000005,
    _GAMEPAD = 0x80000000,
    _BUTTONS_HIGH_BYTES = 0xFFE00000,
    _GAMEPAD_HIGH_BYTES = 0xFFFF0000,
    DPadUp = 0x80000001,
    DPadDown = 0x80000002,
    DPadLeft = 0x80000003,
    DPadRight = 0x80000004,
    PadStart = 0x80000005,
    PadBack = 0x80000006,
    LeftStick = 0x80000007,
    RightStick = 0x80000008,
    LeftShoulder = 0x80000009,
    RightShoulder = 0x8000000A,
    BigButton = 0x8000000B,
    PadA = 0x8000000C,
    PadB = 0x8000000D,
    PadX = 0x8000000E,
    PadY = 0x8000000F,
    RightTrigger = 0x80000010,
    LeftTrigger = 0x80000011,
    RightThumbstickLeft = 0x80000012,
    RightThumbstickUp = 0x80000013,
    RightThumbstickRight = 0x80000014,
    RightThumbstickDown = 0x80000015,
    LeftThumbstickLeft = 0x80000016,
    LeftThumbstickUp = 0x80000017,
    LeftThumbstickRight = 0x80000018,
    LeftThumbstickDown = 0x80000019,
    _ANALOG2D = 0xC0000000,
    MouseMove = 0xC0000001,
    LeftStickMove = 0xC0000002,
    RightStickMove = 0xC0000003,
    DPadMove = 0xC0000004,
    _MASK = 0xF0000000,
};

struct GameKeyCodeName {
    GameKeyCode code;
    std::string_view name;
};

// The names of the key codes: lookups both ways and the list of bindable keys.
class GameKeyCodes {
public:
    // Every named member in ascending value, the "_" markers and masks included; a value
    // with two names ("None" and "_KEYBOARD") lists "None" first.
    static std::span<const GameKeyCodeName> All();

    // The member's name ("None" for 0); empty for a value with no name.
    static std::string_view ToName(GameKeyCode code);
    // The member of an exact (case-sensitive) name, the "_" ones included.
    static std::optional<GameKeyCode> FromName(std::string_view name);
    // Names beginning with "_" are markers, never offered as keys.
    static bool IsListed(std::string_view name) { return !name.empty() && name[0] != '_'; }

    static constexpr uint32_t Kind(GameKeyCode code) { return static_cast<uint32_t>(code) >> 28; }
};

constexpr uint32_t ToUnderlying(GameKeyCode code) { return static_cast<uint32_t>(code); }

} // namespace Zividuz::Engine
