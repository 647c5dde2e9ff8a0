/*
 * Does 16.16 arithmetic on a raw 32-bit integer in which 65536 stands for 1.0. Sums, products and
 * left shifts discard the bits that overflow, while the float conversions and FixedDiv clamp to
 * the raw limits. Both operators that divide by a fixed-point value go through FixedDiv and give
 * whole numbers; dividing by an integer keeps the fraction and is the one operation here that
 * throws.
 */
#include "engine/math/FixedPoint.h"

#include "engine/errors/ArithmeticException.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Zividuz::Engine {

namespace {

constexpr int32_t rawMin = std::numeric_limits<int32_t>::min();
constexpr int32_t rawMax = std::numeric_limits<int32_t>::max();

// Signed overflow is undefined in C++, so the operators compute on unsigned bits, which wrap
// modulo 2^32, and convert back.
constexpr int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
constexpr uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }

FixedPoint Saturated(double f)
{
    if (f < 0)
        return FixedPoint(rawMin);
    if (f > 0)
        return FixedPoint(rawMax);
    return FixedPoint(0); // NaN
}

} // namespace

FixedPoint FixedPoint::FromFloat(float f) noexcept
{
    // Scaling by 65536 is exact; floor then rounds down, so -1.5 raw units become -2. NaN fails
    // the comparison and falls through to Saturated.
    if (f > -32768.0f && f < 32767.0f)
        return FixedPoint(static_cast<int32_t>(std::floor(f * 65536.0f)));
    return Saturated(f);
}

FixedPoint FixedPoint::FromDouble(double d) noexcept
{
    if (d > -32768.0 && d < 32767.0)
        return FixedPoint(static_cast<int32_t>(std::floor(d * 65536.0)));
    return Saturated(d);
}

int32_t FixedPoint::FixedDiv(int32_t a, int32_t b) noexcept
{
    // Must come before the next test, because std::abs of the minimum overflows.
    if (a == rawMin || b == rawMin)
        return rawMin;
    // Past this test |a / b| is under 2^14, so the shift by 16 fits. For 20000.0 / 1.0 it compares
    // 80000 with 65536 and saturates.
    if ((std::abs(a) >> 14) >= std::abs(b)) // would overflow; also every zero divisor
        return (a ^ b) >= 0 ? rawMax : rawMin;
    // The quotient's fraction is dropped on purpose (3.0 / 2.0 gives 1.0): scripts written
    // against this division rely on its whole-number result.
    return Wrap(Bits(a / b) << precisionBits);
}

FixedPoint& FixedPoint::operator++() noexcept
{
    rawValue = Wrap(Bits(rawValue) + Bits(one));
    return *this;
}

FixedPoint& FixedPoint::operator--() noexcept
{
    rawValue = Wrap(Bits(rawValue) - Bits(one));
    return *this;
}

FixedPoint FixedPoint::operator<<(int32_t v) const noexcept
{
    return FixedPoint(Wrap(Bits(rawValue) << (v & 31)));
}

FixedPoint operator+(FixedPoint a, FixedPoint b) noexcept { return FixedPoint(Wrap(Bits(a.rawValue) + Bits(b.rawValue))); }
FixedPoint operator-(FixedPoint a, FixedPoint b) noexcept { return FixedPoint(Wrap(Bits(a.rawValue) - Bits(b.rawValue))); }
FixedPoint operator+(FixedPoint a, int32_t b) noexcept { return FixedPoint(Wrap(Bits(a.rawValue) + (Bits(b) << 16))); }
FixedPoint operator-(FixedPoint a, int32_t b) noexcept { return FixedPoint(Wrap(Bits(a.rawValue) - (Bits(b) << 16))); }
FixedPoint operator+(int32_t a, FixedPoint b) noexcept { return FixedPoint(Wrap((Bits(a) << 16) + Bits(b.rawValue))); }
FixedPoint operator-(int32_t a, FixedPoint b) noexcept { return FixedPoint(Wrap((Bits(a) << 16) - Bits(b.rawValue))); }

FixedPoint operator*(FixedPoint a, FixedPoint b) noexcept
{
    // 1.5 * 1.5 is 98304 * 98304 = 9663676416, and the shift by 16 gives 147456, which is 2.25.
    // The shift rounds toward negative infinity.
    const int64_t product = static_cast<int64_t>(a.rawValue) * b.rawValue; // never overflows 64 bits
    return FixedPoint(static_cast<int32_t>(product >> 16));
}

FixedPoint operator*(FixedPoint a, int32_t b) noexcept { return FixedPoint(Wrap(Bits(a.rawValue) * Bits(b))); }
FixedPoint operator*(int32_t a, FixedPoint b) noexcept { return b * a; }
FixedPoint operator/(FixedPoint a, FixedPoint b) noexcept { return FixedPoint(FixedPoint::FixedDiv(a.rawValue, b.rawValue)); }

FixedPoint operator/(FixedPoint a, int32_t b)
{
    if (b == 0)
        throw DivideByZeroException();
    // The one quotient that doesn't fit: -2^31 / -1 is 2^31.
    if (b == -1 && a.rawValue == rawMin)
        throw OverflowException();
    // The scale stays in the dividend, so 3.0 / 2 is 196608 / 2 = 98304, or 1.5.
    return FixedPoint(a.rawValue / b);
}

FixedPoint operator/(int32_t a, FixedPoint b) noexcept
{
    return FixedPoint(FixedPoint::FixedDiv(Wrap(Bits(a) << 16), b.rawValue));
}

} // namespace Zividuz::Engine
