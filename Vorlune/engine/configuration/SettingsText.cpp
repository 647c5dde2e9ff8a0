/*
 * Converts between settings text and numbers, and derives a setting's key from a member name. The
 * number parsers trim blanks, take off one sign and then accept the text only if all of it fits
 * the form, so a partly readable text gives nothing rather than a partial number.
 */
#include "SettingsText.h"

#include <charconv>
#include <cmath>

namespace Zividuz::Engine {

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The result is a view into the caller's text and lives no longer than that text.
std::string_view SettingsText::TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<int32_t> SettingsText::ParseInt(std::string_view text)
{
    text = TrimBlanks(text);
    bool negative = false;
    // Just one sign is removed; in "+-5" the minus is left over and fails as a non-digit.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // One more than INT32_MAX may pass, because -2147483648 needs it; the range check after
        // the sign refuses a positive 2147483648.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> SettingsText::ParseFloat(std::string_view text)
{
    text = TrimBlanks(text);
    std::string number;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits, one point, then an optional exponent: nothing else (no group separators,
    // no words such as "inf").
    bool point = false, digits = false;
    std::size_t i = 0;
    // A comma is stored as a point, so "1,5" becomes "1.5". A second point stops the loop, and
    // "1.5.2" is then refused because no exponent letter follows.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits = true;
            number += c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    // Refuses a lone "." and an exponent without a number, such as "e5".
    if (!digits)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            number += text[i++];
        if (i == text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            number += text[i];
        }
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value too large for a float, such as "1e99", ends here as an error.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string SettingsText::SettingKey(std::string_view memberName)
{
    std::string key;
    key.reserve(memberName.size() + 8);
    for (std::size_t i = 0; i < memberName.size(); ++i) {
        const char c = memberName[i];
        const bool lower = c >= 'a' && c <= 'z';
        // In "videoIsFullscreenHw" the pairs "oI", "sF" and "nH" match, giving
        // "video_is_fullscreen_hw". Of several capitals in a row just the first is changed: "aBC"
        // gives "a_bC".
        if (lower && i + 1 < memberName.size() && memberName[i + 1] >= 'A' && memberName[i + 1] <= 'Z') {
            key += c;
            key += '_';
            key += static_cast<char>(memberName[i + 1] - 'A' + 'a');
            ++i; // matches do not overlap
        } else {
            key += c;
        }
    }
    return key;
}

} // namespace Zividuz::Engine
