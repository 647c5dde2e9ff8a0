/*
 * Translates between key codes and their names. One table joins the keyboard keys from the
 * framework with the mouse, gamepad and marker codes listed here, and is sorted by code the first
 * time it is needed. Both lookups and the full listing read that same table: code to name by
 * binary search, name to code by a scan from the front.
 */
#include "graphics/glyphs/GameKeyCode.h"

#include "Keys.h"

#include <algorithm>
#include <array>

namespace Zividuz::Engine {

namespace {

constexpr GameKeyCodeName nonKeyboardNames[] = {
    {GameKeyCode::_UNKNOWN, "_UNKNOWN"},
    {GameKeyCode::_MOUSE, "_MOUSE"},
    {GameKeyCode::LeftMouseButton, "LeftMouseButton"},
    {GameKeyCode::MiddleMouseButton, "MiddleMouseButton"},
    {GameKeyCode::RightMouseButton, "RightMouseButton"},
    {GameKeyCode::XButton1, "XButton1"},
    {GameKeyCode::XButton2, "XButton2"},
    {GameKeyCode::_GAMEPAD, "_GAMEPAD"},
    {GameKeyCode::DPadUp, "DPadUp"},
    {GameKeyCode::DPadDown, "DPadDown"},
    {GameKeyCode::DPadLeft, "DPadLeft"},
    {GameKeyCode::DPadRight, "DPadRight"},
    {GameKeyCode::PadStart, "PadStart"},
    {GameKeyCode::PadBack, "PadBack"},
    {GameKeyCode::LeftStick, "LeftStick"},
    {GameKeyCode::RightStick, "RightStick"},
    {GameKeyCode::LeftShoulder, "LeftShoulder"},
    {GameKeyCode::RightShoulder, "RightShoulder"},
    {GameKeyCode::BigButton, "BigButton"},
    {GameKeyCode::PadA, "PadA"},
    {GameKeyCode::PadB, "PadB"},
    {GameKeyCode::PadX, "PadX"},
    {GameKeyCode::PadY, "PadY"},
    {GameKeyCode::RightTrigger, "RightTrigger"},
    {GameKeyCode::LeftTrigger, "LeftTrigger"},
    {GameKeyCode::RightThumbstickLeft, "RightThumbstickLeft"},
    {GameKeyCode::RightThumbstickUp, "RightThumbstickUp"},
    {GameKeyCode::RightThumbstickRight, "RightThumbstickRight"},
    {GameKeyCode::RightThumbstickDown, "RightThumbstickDown"},
    {GameKeyCode::LeftThumbstickLeft, "LeftThumbstickLeft"},
    {GameKeyCode::LeftThumbstickUp, "LeftThumbstickUp"},
    {GameKeyCode::LeftThumbstickRight, "LeftThumbstickRight"},
    {GameKeyCode::LeftThumbstickDown, "LeftThumbstickDown"},
    {GameKeyCode::_ANALOG2D, "_ANALOG2D"},
    {GameKeyCode::MouseMove, "MouseMove"},
    {GameKeyCode::LeftStickMove, "LeftStickMove"},
    {GameKeyCode::RightStickMove, "RightStickMove"},
    {GameKeyCode::DPadMove, "DPadMove"},
    {GameKeyCode::_MASK, "_MASK"},
    {GameKeyCode::_BUTTONS_HIGH_BYTES, "_BUTTONS_HIGH_BYTES"},
    {GameKeyCode::_GAMEPAD_HIGH_BYTES, "_GAMEPAD_HIGH_BYTES"},
};

// The 2 stands for None and _KEYBOARD, which BuildNames adds by hand. The count must match what is
// written there: too small and the writes overrun the array, too large and blank entries remain.
constexpr std::size_t nameCount = 2 + Framework::AllKeys.size() + std::size(nonKeyboardNames);

std::array<GameKeyCodeName, nameCount> BuildNames()
{
    std::array<GameKeyCodeName, nameCount> names{};
    std::size_t n = 0;
    names[n++] = {GameKeyCode::None, "None"};
    names[n++] = {GameKeyCode::_KEYBOARD, "_KEYBOARD"};
    // Keyboard keys need no table of their own, because a key's numeric value is used unchanged as
    // its code.
    for (const Framework::KeyName& k : Framework::AllKeys)
        names[n++] = {static_cast<GameKeyCode>(static_cast<uint32_t>(k.key)), k.name};
    for (const GameKeyCodeName& k : nonKeyboardNames)
        names[n++] = k;
    // ToName's binary search depends on this order. The stable sort keeps names that share a code
    // in the order they were added, so ToName gives the earliest of them.
    std::stable_sort(names.begin(), names.end(),
                     [](const GameKeyCodeName& a, const GameKeyCodeName& b) { return a.code < b.code; });
    return names;
}

const std::array<GameKeyCodeName, nameCount>& Names()
{
    static const std::array<GameKeyCodeName, nameCount> names = BuildNames();
    return names;
}

} // namespace

// The span points into the static table, so it stays valid after the call.
std::span<const GameKeyCodeName> GameKeyCodes::All() { return Names(); }

std::string_view GameKeyCodes::ToName(GameKeyCode code)
{
    const auto& names = Names();
    const auto it = std::lower_bound(names.begin(), names.end(), code,
                                     [](const GameKeyCodeName& k, GameKeyCode c) { return k.code < c; });
    // The search stops at the first code not below the wanted one, which may be a different code
    // or the end; both give an empty name.
    return it != names.end() && it->code == code ? it->name : std::string_view{};
}

std::optional<GameKeyCode> GameKeyCodes::FromName(std::string_view name)
{
    // The table is ordered by code, not by name, so each entry is compared in turn. The match is
    // exact, including upper and lower case.
    for (const GameKeyCodeName& k : Names())
        if (k.name == name)
            return k.code;
    return std::nullopt;
}

} // namespace Zividuz::Engine
