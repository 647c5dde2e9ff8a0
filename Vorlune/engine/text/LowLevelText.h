#pragma once
// Number-to-text routines that write into a caller's character array without allocating.
// Every routine fills the array from its end toward its start: index is the position of the
// first character written and count the number written, so the text is
// characters[index, index + count).
#include <cstdint>
#include <span>
#include <string_view>

namespace Zividuz::Engine {

class LowLevelText {
public:
    static constexpr int32_t maxPowerOfTen = 14;
    static constexpr std::string_view nan = "NaN";
    static constexpr std::string_view infinity = "Infinity";
    // Digit d in -35..35 is digitToAscii[d + 35]: a negative remainder gives the right digit
    // without taking an absolute value (which the most negative number does not have).
    static constexpr std::string_view digitToAscii = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr int32_t asciiMiddle = 35;
    static constexpr int32_t maxRadix = 36;
    static const int64_t powersOfTen[maxPowerOfTen + 1];

    // False, with nothing written (index = the array's length, count 0), for a radix outside
    // 2..36 (radix 1 has no finite form for a non-zero number) or when the array is too short.
    static bool Itoa(int64_t number, int64_t radix, std::span<char> characters, int32_t& index, int32_t& count) noexcept;
    // The digit loop alone, continuing in front of index; false when the array runs out.
    static bool ItoaBase(int64_t number, int64_t radix, std::span<char> characters, int32_t& index, int32_t& count) noexcept;
    // Puts str in front of what is already there; false when it does not fit.
    static bool StrToBuffer(std::string_view str, std::span<char> characters, int32_t& index, int32_t& count) noexcept;
    // number with at most places (0..14) fraction digits, trailing zeros and a bare "." left
    // out; a fraction that rounds up carries into the whole part. A negative places counts
    // as 0. Magnitudes of 2^63 and more are whole numbers and are written in the shortest
    // round-trip form (digits, or an exponent when that is shorter). False when the array is
    // too short.
    static bool Dtoa(double number, int32_t places, std::span<char> characters, int32_t& index, int32_t& count) noexcept;
};

} // namespace Zividuz::Engine
