/*
 * Turns numbers into text from the last character to the first, so digits can be stored in the
 * order division yields them. Itoa and Dtoa start with index at the array's end and count at 0;
 * the helpers then move index down and count up by the same amount. In Dtoa the fraction therefore
 * goes in first, then the point, the whole part and the sign.
 */
#include "engine/text/LowLevelText.h"

#include "engine/text/InvariantFloatText.h"

#include <charconv>
#include <cmath>

namespace Zividuz::Engine {

// Entry n is 10 to the power n, so a number of places picks its own scale; Dtoa limits places to
// 0..14 before it reads here.
const int64_t LowLevelText::powersOfTen[maxPowerOfTen + 1] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
    10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL};

namespace {

bool Put(char c, std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    if (index <= 0)
        return false;
    characters[static_cast<size_t>(--index)] = c;
    ++count;
    return true;
}

bool Fail(std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    // Characters already stored stay in the array, but the empty range no longer covers them.
    index = static_cast<int32_t>(characters.size());
    count = 0;
    return false;
}

} // namespace

bool LowLevelText::ItoaBase(int64_t number, int64_t radix, std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    // The test comes last so that 0 still gives one digit.
    do {
        // The remainder takes the sign of number: -255 in radix 16 gives -15 twice, which reads
        // entry 20, 'f', each time. The sign itself is left to the caller.
        const int64_t digit = number % radix;
        if (!Put(digitToAscii[static_cast<size_t>(digit + asciiMiddle)], characters, index, count))
            return false;
        number /= radix;
    } while (number != 0);
    return true;
}

bool LowLevelText::StrToBuffer(std::string_view str, std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    // Tested before anything moves, so a string that does not fit leaves index and count alone;
    // ItoaBase can stop halfway.
    if (static_cast<size_t>(index) < str.size())
        return false;
    index -= static_cast<int32_t>(str.size());
    count += static_cast<int32_t>(str.size());
    str.copy(characters.data() + index, str.size());
    return true;
}

bool LowLevelText::Itoa(int64_t number, int64_t radix, std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    index = static_cast<int32_t>(characters.size());
    count = 0;
    if (radix < 2 || radix > maxRadix)
        return Fail(characters, index, count);
    if (!ItoaBase(number, radix, characters, index, count))
        return Fail(characters, index, count);
    // ItoaBase divided its own copy, so number still has its sign here.
    if (number < 0 && !Put('-', characters, index, count))
        return Fail(characters, index, count);
    return true;
}

bool LowLevelText::Dtoa(double number, int32_t places, std::span<char> characters, int32_t& index, int32_t& count) noexcept
{
    index = static_cast<int32_t>(characters.size());
    count = 0;
    if (std::isnan(number))
        return StrToBuffer(nan, characters, index, count) || Fail(characters, index, count);
    if (std::isinf(number)) {
        if (!StrToBuffer(infinity, characters, index, count) || (number < 0 && !Put('-', characters, index, count)))
            return Fail(characters, index, count);
        return true;
    }
    if (std::fabs(number) >= 9223372036854775808.0) {
        // Already a whole number, and one that no 64-bit integer holds.
        char text[InvariantFloatText::maxLength];
        const size_t length = InvariantFloatText::Write(number, text);
        return StrToBuffer(std::string_view(text, length), characters, index, count) ||
               Fail(characters, index, count);
    }
    if (places > maxPowerOfTen)
        places = maxPowerOfTen;
    if (places < 0)
        places = 0;

    // The fraction alone rounds (halves to even), also with no places: 2.5 and 3.5 both
    // drop their half, while 3.7 carries into the whole part.
    const double ip = std::trunc(number);
    int64_t whole = static_cast<int64_t>(std::fabs(ip)); // below 2^63: fits
    if (number != ip) {
        const int64_t scale = powersOfTen[places];
        // 3.14159 with 2 places: 0.14159 * 100 is 14.159, which rounds to 14.
        int64_t f = static_cast<int64_t>(std::nearbyint(std::fabs(number - ip) * static_cast<double>(scale)));
        // 0.999 with 2 places rounds to 100, which becomes 0 with whole raised to 1, so the text
        // is "1". The increment cannot overflow, since a double with a fraction is below 2^52.
        if (f >= scale) { // the rounding carried out of the fraction
            f -= scale;
            ++whole;
        }
        if (f != 0) {
            bool seenDigit = false;
            // Runs over all places instead of stopping when f reaches 0, which keeps zeros right
            // after the point: 1.05 with 3 places has f = 50, drops the last 0, then stores '5'
            // and '0'.
            for (int32_t i = 0; i < places; ++i) {
                const int64_t digit = f % 10;
                if (digit != 0 || seenDigit) {
                    seenDigit = true;
                    if (!Put(static_cast<char>('0' + digit), characters, index, count))
                        return Fail(characters, index, count);
                }
                f /= 10;
            }
            if (!Put('.', characters, index, count))
                return Fail(characters, index, count);
        }
    }
    if (!ItoaBase(whole, 10, characters, index, count))
        return Fail(characters, index, count);
    // signbit also sees negative zero, so -0.0 gives "-0", as does -0.001 with 2 places.
    if (std::signbit(number) && !Put('-', characters, index, count))
        return Fail(characters, index, count);
    return true;
}

} // namespace Zividuz::Engine
