#pragma once
// The one place where floating-point values become integers. A plain static_cast of a NaN,
// an infinity or an out-of-range value is undefined behaviour in C++, and such values do
// reach us (data files, scripts, physics that blew up), so every conversion that may see one
// goes through these.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace Framework {

// Truncates toward zero; NaN gives 0 and out-of-range values saturate at the type's limits.
template <std::integral Int>
constexpr Int SaturatingCast(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    // The bounds are exact doubles: the limit itself (min) or one past it (max + 1 = 2^n).
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (value <= lo)
        return std::numeric_limits<Int>::min();
    if (value >= hiExclusive)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// Truncates toward zero; nothing when the value is NaN or its truncation does not fit.
template <std::integral Int>
constexpr std::optional<Int> CheckedCast(double value) noexcept
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (t < lo || t >= hiExclusive)
        return std::nullopt;
    return static_cast<Int>(t);
}

// Rounds half to even (2.5 → 2, 3.5 → 4); nothing when NaN or out of range.
template <std::integral Int>
std::optional<Int> CheckedRoundHalfEven(double value) noexcept
{
    if (!std::isfinite(value))
        return std::nullopt;
    return CheckedCast<Int>(std::nearbyint(value)); // default rounding mode is to-nearest-even
}

// Floors, then saturates; NaN gives 0. For grid and bucket indices.
template <std::integral Int>
Int SaturatingFloor(double value) noexcept
{
    return SaturatingCast<Int>(std::floor(value));
}

// Truncates toward zero, then wraps modulo 2^bits the way two's complement integer arithmetic
// would ((int)x & 255 for an 8-bit result), for any finite value, however large; NaN and
// infinities give 0. For table indices fed by ever-growing angles or times.
template <std::unsigned_integral UInt>
UInt WrappingCast(double value) noexcept
{
    static_assert(std::numeric_limits<UInt>::digits <= 32, "the modulus must stay exact in a double");
    if (!std::isfinite(value))
        return 0;
    constexpr double modulus = static_cast<double>(std::numeric_limits<UInt>::max()) + 1.0;
    double r = std::fmod(std::trunc(value), modulus); // exact; keeps the sign of value
    if (r < 0)
        r += modulus;
    return static_cast<UInt>(r);
}

} // namespace Framework
