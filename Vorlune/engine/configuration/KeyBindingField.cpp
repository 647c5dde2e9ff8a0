/*
 * Writes a key combination as text and reads it back. ToText joins the codes, while FromString
 * cuts the text at each plus sign and passes the pieces to ReadCode, which takes a name or a
 * decimal number.
 */
#include "KeyBindingField.h"

namespace Zividuz::Engine {

std::string KeyBindingField::ToText(const KeyCombinationValue& value)
{
    std::string text;
    for (int i = 0; i < value.count; ++i) {
        if (i > 0)
            text += " + ";
        const std::string_view name = GameKeyCodes::ToName(value[i]);
        // A code without a name is written as its number, which ReadCode accepts again.
        text += name.empty() ? std::to_string(ToUnderlying(value[i])) : std::string(name);
    }
    return text;
}

std::string KeyBindingField::ToString() const { return ToText(Value()); }

std::optional<GameKeyCode> KeyBindingField::ReadCode(std::string_view part)
{
    part = SettingsText::TrimBlanks(part);
    if (part.empty())
        return std::nullopt;
    if (const auto code = GameKeyCodes::FromName(part))
        return code;
    // A decimal number is taken as the code itself.
    uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps the value below about 43 billion, so the 64-bit sum
        // cannot wrap however long the text is.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<GameKeyCode>(static_cast<uint32_t>(value));
}

bool KeyBindingField::FromString(std::optional<std::string_view> text)
{
    if (!text)
        return false;
    std::size_t read = 0;
    std::string_view rest = *text;
    for (int part = 0; part < KeyCombinationValue::maxSize; ++part) {
        const std::size_t plus = rest.find('+');
        const std::optional<GameKeyCode> code = ReadCode(rest.substr(0, plus));
        // An unreadable part ends the reading, but the codes before it still count.
        if (!code)
            break;
        tmpCodes[read++] = *code;
        if (plus == std::string_view::npos)
            break;
        rest.remove_prefix(plus + 1);
    }
    if (read == 0)
        return false;
    const KeyCombinationValue combination(tmpCodes, read);
    // Compared before SetValues, since afterwards the old combination is gone.
    const bool changed = !(combination == Value());
    SetValues(combination);
    if (changed)
        TriggerOnChanged();
    return true;
}

} // namespace Zividuz::Engine
