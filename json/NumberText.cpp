/*
 * Turns text into integers and floating-point numbers, giving std::nullopt for text that is not
 * wholly a number and for integers out of range. Both integer parsers first split the text into a
 * sign and a 64-bit magnitude, then check the range of their own type. The floating-point parsers
 * try three ways, from the cheapest to the most lenient: an exact division for short decimals,
 * std::from_chars on the text as it stands, and last a cleaned copy that allows spaces, grouping
 * commas, a plus sign and the special words. The helpers keep no state between calls.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <algorithm>
#include <type_traits>

namespace VorluneJson {

namespace {

bool IsNumberSpace(char c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
    // whatever the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Moves only the ends of the view and copies nothing; text of nothing but space becomes empty,
// which both callers refuse.
std::string_view TrimSpace(std::string_view text)
{
    while (!text.empty() && IsNumberSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Sign and magnitude of a decimal integer.
bool SplitInteger(std::string_view text, bool& negative, uint64_t& magnitude)
{
    text = TrimSpace(text);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Empty text must stop before front() is read; a second sign or a space after the sign ("+-5",
    // "- 5") stops here too.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A magnitude above 2^64 - 1 sets the error, and trailing characters leave end short, so "12x"
    // and "1.0" are refused.
    return error == std::errc() && end == text.data() + text.size();
}

// The number rewritten for from_chars ("-123.45e6"), or nothing when it is not a number.
// special: 1 for infinity, 2 for NaN.
bool Normalise(std::string_view text, std::string& clean, int& special, bool& negative)
{
    text = TrimSpace(text);
    special = 0;
    negative = false;
    // The sign goes into negative and stays out of clean, because from_chars accepts no leading
    // plus; the caller applies it to the result.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The words match in this exact case only. Clean is left untouched for them, so the caller
    // must look at special before reading clean.
    if (text == "Infinity") {
        special = 1;
        return true;
    }
    if (text == "NaN") {
        special = 2;
        return true;
    }
    clean.clear();
    std::size_t i = 0;
    bool digits = false;
    // Commas are dropped wherever they stand in the integer part, without checking group sizes:
    // "1,234.5" becomes "1234.5" and "1,2" becomes "12".
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            digits = true;
        } else if (c != ',') {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        clean += '.';
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            clean += text[i];
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        clean += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            clean += text[i++];
        bool exponentDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            clean += text[i];
            exponentDigits = true;
        }
        if (!exponentDigits)
            return false;
    }
    return i == text.size();
}

// "-123.45", the common form, when its digits fit the mantissa exactly: the digits as an exact
// integer divided once by an exact power of ten, which rounds correctly (as from_chars does).
template <class F>
std::optional<F> ParseShortDecimal(std::string_view text)
{
    // Each integer up to this bound (2^24 for float, 2^53 for double) is held exactly by F.
    constexpr uint64_t exactMantissa = uint64_t{1} << std::numeric_limits<F>::digits;
    // 10^10 and 10^22 are the largest powers of ten that float and double hold exactly.
    constexpr int exactPowers = std::is_same_v<F, float> ? 10 : 22;
    static constexpr F powers[] = {F(1e0),  F(1e1),  F(1e2),  F(1e3),  F(1e4),  F(1e5),  F(1e6),  F(1e7),
                                   F(1e8),  F(1e9),  F(1e10), F(1e11), F(1e12), F(1e13), F(1e14), F(1e15),
                                   F(1e16), F(1e17), F(1e18), F(1e19), F(1e20), F(1e21), F(1e22)};
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    const std::size_t intStart = i;
    // The mantissa may wrap on long text; the limit of 19 digits below discards that case, as 19
    // digits stay under 2^64.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
    if (i == intStart)
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        fraction = static_cast<int>(i - fractionStart);
        if (fraction == 0)
            return std::nullopt;
    }
    if (i != text.size() || digits > 19 || mantissa > exactMantissa || fraction > exactPowers)
        return std::nullopt;
    // "-12.5" arrives here as mantissa 125 and fraction 1: 125 / 10 gives 12.5, negated on return.
    const F value = static_cast<F>(mantissa) / powers[fraction];
    return negative ? -value : value;
}

template <class F>
std::optional<F> ParseFloating(std::string_view text)
{
    if (auto value = ParseShortDecimal<F>(text))
        return value;
    // Plain numbers ("-12.5e3"), the common case, need none of the leniency below.
    const std::size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
    // Asking for a digit first keeps out the "inf" and "nan" spellings that from_chars would
    // accept by itself.
    if (text.size() > digit && text[digit] >= '0' && text[digit] <= '9') {
        F value{};
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    std::string clean;
    int special = 0;
    bool negative = false;
    if (!Normalise(text, clean, special, negative))
        return std::nullopt;
    if (special == 1)
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (special == 2)
        return std::numeric_limits<F>::quiet_NaN();
    F value{};
    auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // from_chars leaves value unchanged here and does not say on which side the number fell out of
    // range.
    if (error == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero: decide by the decimal exponent.
        const auto e = clean.find('e');
        const std::string_view mantissa = std::string_view(clean).substr(0, e);
        const auto firstDigit = mantissa.find_first_of("123456789");
        const auto point = std::min(mantissa.find('.'), mantissa.size());
        // Counts the integer digits from the first nonzero one, or goes negative for a fraction:
        // "123" gives 3, "0.001" gives -3. With the stated exponent added, "1e400" gives 401 and
        // becomes infinity, while "1e-400" gives -399 and becomes zero.
        long long exponent = firstDigit == std::string_view::npos ? std::numeric_limits<int>::min()
                             : firstDigit < point ? static_cast<long long>(point - firstDigit)
                                                  : -static_cast<long long>(firstDigit - point);
        if (e != std::string::npos && firstDigit != std::string_view::npos) {
            long long stated = 0;
            const char* from = clean.data() + e + 1;
            if (*from == '+')
                ++from;
            if (std::from_chars(from, clean.data() + clean.size(), stated).ec != std::errc())
                stated = *from == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
            // A stated exponent too long even for long long was replaced by an int limit of its
            // sign; the clamp keeps this sum from overflowing.
            exponent += std::clamp(stated, -(1LL << 40), 1LL << 40);
        }
        value = exponent > 0 ? std::numeric_limits<F>::infinity() : F(0);
    } else if (error != std::errc() || end != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<int64_t> NumberText::ParseSigned(std::string_view text)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!SplitInteger(text, negative, magnitude))
        return std::nullopt;
    if (negative) {
        // The negative side reaches one further than the positive: 2^63 itself is allowed.
        if (magnitude > uint64_t{1} << 63)
            return std::nullopt;
        // Subtracting in unsigned arithmetic turns 2^63 into the smallest int64_t without negating
        // a signed value.
        return static_cast<int64_t>(0 - magnitude);
    }
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

std::optional<uint64_t> NumberText::ParseUnsigned(std::string_view text)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!SplitInteger(text, negative, magnitude))
        return std::nullopt;
    // "-0" is accepted as 0; other negative numbers are refused.
    if (negative && magnitude != 0)
        return std::nullopt;
    return magnitude;
}

std::optional<double> NumberText::ParseDouble(std::string_view text)
{
    return ParseFloating<double>(text);
}

std::optional<float> NumberText::ParseSingle(std::string_view text)
{
    return ParseFloating<float>(text);
}

} // namespace VorluneJson
