/*
 * Stores a number as a 64-bit count of 2^-32 steps, so the upper 32 bits hold its floor and the
 * lower 32 its fraction. Values enter through FromFloat, FromDouble or a raw integer, pass through
 * the operators, and leave through the To methods or the explicit casts. The arithmetic and
 * comparison operators read a plain integer as a whole number, but the constructor reads it as raw
 * units.
 */
#pragma once
// 32.32 fixed-point number; the wide sibling of FixedPoint with the same rules.
#include <cstdint>

namespace Zividuz::Engine {

struct FixedPoint64 {
    static constexpr int32_t precisionBits = 32;
    static constexpr int64_t one = 4294967296LL;
    static constexpr int64_t half = 2147483648LL;
    static constexpr int64_t hiMask = 0x7FFFFFFF00000000LL;
    static constexpr int64_t loMask = 0xFFFFFFFFLL;
    // These limits are whole numbers, not raw values: min * one is the lowest raw value, while a
    // fraction still fits above max * one.
    static constexpr int64_t min = -2147483648LL;
    static constexpr int64_t max = 2147483647LL;
    static constexpr float toFloat = 2.3283064365386963e-10f;
    static constexpr double toDouble = 2.3283064365386963e-10;

    int64_t rawValue = 0;

    constexpr FixedPoint64() = default;
    // FixedPoint64(1) is 2^-32, not 1.0; being explicit, it keeps a plain integer from silently
    // becoming raw units.
    constexpr explicit FixedPoint64(int64_t raw) : rawValue(raw) {}
    static constexpr FixedPoint64 CreateRaw(int64_t raw) { return FixedPoint64(raw); }

    // Outside the 32-bit integer range the value saturates to the raw limits; NaN gives 0.
    static FixedPoint64 FromFloat(float f) noexcept;
    static FixedPoint64 FromDouble(double d) noexcept;
    float ToFloat() const noexcept { return static_cast<float>(rawValue) * toFloat; }
    double ToDouble() const noexcept { return static_cast<double>(rawValue) * toDouble; }
    explicit operator float() const noexcept { return ToFloat(); }
    explicit operator double() const noexcept { return ToDouble(); }
    // The floor of the value.
    int32_t ToInt32() const noexcept { return static_cast<int32_t>(rawValue >> 32); }
    // The shift keeps the sign and rounds down: -0.5 is raw -2^31 and gives -1.
    int64_t ToInt64() const noexcept { return rawValue >> 32; }
    explicit operator int32_t() const noexcept { return ToInt32(); }
    explicit operator int64_t() const noexcept { return ToInt64(); }

    // Clearing the fraction bits lowers negative values too: -1.5 becomes -2.0.
    FixedPoint64 Floor() const noexcept { return FixedPoint64(rawValue & ~(one - 1)); }

    static int64_t FixedDiv(int64_t a, int64_t b) noexcept;

    FixedPoint64& operator++() noexcept;
    FixedPoint64& operator--() noexcept;
    // The mask keeps the count in the range C++ defines, so shifting by 64 shifts by 0.
    FixedPoint64 operator>>(int32_t v) const noexcept { return FixedPoint64(rawValue >> (v & 63)); }
    FixedPoint64 operator<<(int32_t v) const noexcept;

    friend constexpr bool operator==(FixedPoint64, FixedPoint64) = default;
};

FixedPoint64 operator+(FixedPoint64 a, FixedPoint64 b) noexcept;
FixedPoint64 operator-(FixedPoint64 a, FixedPoint64 b) noexcept;
FixedPoint64 operator+(FixedPoint64 a, int64_t b) noexcept;
FixedPoint64 operator-(FixedPoint64 a, int64_t b) noexcept;
FixedPoint64 operator+(int64_t a, FixedPoint64 b) noexcept;
FixedPoint64 operator-(int64_t a, FixedPoint64 b) noexcept;
FixedPoint64 operator*(FixedPoint64 a, FixedPoint64 b) noexcept;
FixedPoint64 operator*(FixedPoint64 a, int64_t b) noexcept;
FixedPoint64 operator*(int64_t a, FixedPoint64 b) noexcept;
// 3.0 / 2.0 gives 1.0 here, while 3.0 / 2 with an integer divisor gives 1.5.
FixedPoint64 operator/(FixedPoint64 a, FixedPoint64 b) noexcept;
FixedPoint64 operator/(FixedPoint64 a, int64_t b); // raises DivideByZeroException, OverflowException
FixedPoint64 operator/(int64_t a, FixedPoint64 b) noexcept;
inline bool operator>(FixedPoint64 a, FixedPoint64 b) noexcept { return a.rawValue > b.rawValue; }
inline bool operator<(FixedPoint64 a, FixedPoint64 b) noexcept { return a.rawValue < b.rawValue; }
// Widening b first makes the product fit for every int32_t: the extreme, -2^31 * 2^32, is exactly
// -2^63.
inline bool operator>(FixedPoint64 a, int32_t b) noexcept { return a.rawValue > static_cast<int64_t>(b) * FixedPoint64::one; }
inline bool operator<(FixedPoint64 a, int32_t b) noexcept { return a.rawValue < static_cast<int64_t>(b) * FixedPoint64::one; }

} // namespace Zividuz::Engine
