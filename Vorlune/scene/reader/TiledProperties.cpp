/*
 * Converts the text of custom properties into typed views and serves them by name.
 * TranslateProperties makes one TiledObjectProperty per raw entry, whose constructor parses the
 * text once by its declared kind and derives the other views from the result. The GetProperty
 * overloads copy out the view for the caller's type, whatever kind was declared. They go through
 * the virtual TryGetProperty, so a derived holder that widens the search widens them too.
 * Unreadable values become zero or false, while a repeated name throws.
 */
#include "scene/reader/TiledProperties.h"

#include "scene/LevelException.h"

#include "NumericCast.h"

#include <charconv>
#include <cmath>

namespace Zividuz::Scene::Reader {

namespace {

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Folds only A to Z, so the result does not depend on the locale; other bytes have to match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A decimal number with "." as the point: sign, exponent, thousands separators and surrounding
// blanks allowed.
bool ParseFloat(std::string_view text, float& value)
{
    text = Trim(text);
    std::string digits;
    digits.reserve(text.size());
    bool seenPoint = false, seenExponent = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Commas are dropped only after the first character and before any point or exponent:
        // "1,234.5" reads as 1234.5, while "1.5,0" keeps its comma and fails below.
        if (c == ',' && !seenPoint && !seenExponent && !digits.empty())
            continue;
        if (c == '.')
            seenPoint = true;
        if (c == 'e' || c == 'E')
            seenExponent = true;
        digits.push_back(c);
    }
    std::string_view body = digits;
    // std::from_chars does not accept a leading plus, so it is removed here.
    if (!body.empty() && body[0] == '+')
        body.remove_prefix(1);
    if (body.empty() || body[0] == '+')
        return false;
    double parsed = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    // The parse has to use up the whole text, so "12px" fails. The finite check is needed because
    // from_chars also accepts "inf" and "nan".
    if (result.ec != std::errc() || result.ptr != body.data() + body.size() || !std::isfinite(parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Stricter than ParseFloat: separators, points and exponents are refused, so "1,000" and "12.5"
// fail, as does a number outside the int32 range.
bool ParseInt(std::string_view text, int32_t& value)
{
    text = Trim(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

// A kind other than the four below keeps just its text; its number, colour and bool views stay at
// their defaults and it is not marked malformed.
TiledObjectProperty::TiledObjectProperty(const RawTiledObjectProperty& raw)
    : name(raw.name), kind(raw.type), stringValue(raw.value)
{
    const std::string& type = raw.type;
    if (type == "float") {
        if (!ParseFloat(stringValue, floatValue)) {
            floatValue = 0;
            // Empty text counts as an unset value, not as a malformed one.
            isMalformed = !stringValue.empty();
        }
        // Truncates toward zero, so -2.9 becomes -2. The bool comes from the float and not from
        // this integer: 0.5 has intValue 0 but boolValue true.
        intValue = Framework::SaturatingCast<int32_t>(std::trunc(static_cast<double>(floatValue)));
        boolValue = floatValue != 0;
    } else if (type == "int") {
        if (!ParseInt(stringValue, intValue)) {
            intValue = 0;
            isMalformed = !stringValue.empty();
        }
        // A float holds whole numbers exactly only up to 16777216, so larger integers may be
        // rounded in this view.
        floatValue = static_cast<float>(intValue);
        boolValue = intValue != 0;
    } else if (type == "bool") {
        const std::string_view text = Trim(stringValue);
        boolValue = EqualsIgnoringCase(text, "true");
        isMalformed = !text.empty() && !boolValue && !EqualsIgnoringCase(text, "false");
        intValue = boolValue ? 1 : 0;
        floatValue = static_cast<float>(intValue);
    } else if (type == "color") {
        colorValue = TiledUtils::ConvertFromTiledColor(stringValue);
        // The number and bool views of a colour carry its alpha: "#80FF0000" gives 128 and true,
        // "#FF0000" gives 255 and true.
        intValue = colorValue.A;
        floatValue = static_cast<float>(intValue);
        boolValue = colorValue.A != 0;
    }
}

TiledPropertyMap TiledObjectProperty::TranslateProperties(const std::vector<RawTiledObjectProperty>& list)
{
    TiledPropertyMap map;
    for (const RawTiledObjectProperty& raw : list)
        if (!map.emplace(raw.name, TiledObjectProperty(raw)).second)
            TiledUtils::ThrowDuplicateKey(raw.name);
    return map;
}

bool TiledPropertyHolder::TryGetProperty(std::string_view name, TiledObjectProperty& property) const
{
    const auto it = properties.find(name);
    if (it == properties.end())
        return false;
    property = it->second;
    return true;
}

// A missing name yields a default property, which looks the same as one with empty text apart from
// its name and kind; use TryGetProperty to tell them apart.
TiledObjectProperty TiledPropertyHolder::GetProperty(std::string_view name) const
{
    TiledObjectProperty property;
    TryGetProperty(name, property);
    return property;
}

// The result tells whether the name was found, not whether the text suits the type: a "string"
// property read as a float returns true and sets 0.
#define VORLUNE_GET_PROPERTY(Type, member)                                              \
    bool TiledPropertyHolder::GetProperty(std::string_view name, Type& value) const     \
    {                                                                                   \
        TiledObjectProperty property;                                                   \
        if (!TryGetProperty(name, property))                                            \
            return false;                                                               \
        value = member;                                                                 \
        return true;                                                                    \
    }

// The unsigned overload converts the signed view, so -1 arrives as 4294967295.
VORLUNE_GET_PROPERTY(float, property.floatValue)
VORLUNE_GET_PROPERTY(int32_t, property.intValue)
VORLUNE_GET_PROPERTY(uint32_t, static_cast<uint32_t>(property.intValue))
VORLUNE_GET_PROPERTY(Framework::Color, property.colorValue)
VORLUNE_GET_PROPERTY(std::string, property.stringValue)
VORLUNE_GET_PROPERTY(bool, property.boolValue)
#undef VORLUNE_GET_PROPERTY

Framework::Color TiledUtils::ConvertFromTiledColor(std::string_view text)
{
    // Alpha moves from the front to the back, so both forms parse as RRGGBBAA: "#80FF8040" becomes
    // "FF804080", and a six-digit colour gets full alpha.
    std::string hex;
    if (text.size() == 9)
        hex = std::string(text.substr(3, 6)) + std::string(text.substr(1, 2));
    else if (text.size() == 7)
        hex = std::string(text.substr(1, 6)) + "ff";
    else
        return Framework::Color(0, 0, 0, 0);
    const std::string_view digits = Trim(hex);
    uint32_t rgba = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), rgba, 16);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return Framework::Color(0, 0, 0, 0);
    // Continuing that example, 0xFF804080 becomes 0x804080FF, which unpacks to red 255, green 128,
    // blue 64 and alpha 128.
    const uint32_t packed = SwapBytes(rgba); // red in the lowest byte, alpha in the highest
    return Framework::Color(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                            static_cast<int>((packed >> 16) & 0xFF), static_cast<int>(packed >> 24));
}

uint32_t TiledUtils::SwapBytes(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Throws a LevelException, so callers that add the name of the file to such errors cover
// duplicates too.
void TiledUtils::ThrowDuplicateKey(std::string_view key)
{
    throw LevelException("An item with the same key has already been added. Key: " + std::string(key));
}

} // namespace Zividuz::Scene::Reader
