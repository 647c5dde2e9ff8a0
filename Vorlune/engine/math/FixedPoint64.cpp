/*
 * Carries out 32.32 arithmetic on a raw 64-bit integer in which 2^32 stands for 1.0. Sums,
 * products and left shifts wrap through unsigned bits, whereas the float conversions and FixedDiv
 * saturate. The product of two fixed-point values would need up to 126 bits, so it is put together
 * from 32-bit halves. Dividing by a fixed-point value yields a whole number; dividing by an
 * integer keeps the fraction.
 */
#include "engine/math/FixedPoint64.h"

#include "engine/errors/ArithmeticException.h"

#include <cmath>
#include <limits>

namespace Zividuz::Engine {

namespace {

constexpr int64_t rawMin = std::numeric_limits<int64_t>::min();
constexpr int64_t rawMax = std::numeric_limits<int64_t>::max();

constexpr int64_t Wrap(uint64_t bits) { return static_cast<int64_t>(bits); }
constexpr uint64_t Bits(int64_t v) { return static_cast<uint64_t>(v); }

FixedPoint64 Saturated(double f)
{
    if (f < 0)
        return FixedPoint64(rawMin);
    if (f > 0)
        return FixedPoint64(rawMax);
    return FixedPoint64(0); // NaN
}

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; } // callers rule out the minimum

} // namespace

FixedPoint64 FixedPoint64::FromFloat(float f) noexcept
{
    // 2147483648 is the float nearest the upper limit; below it the product stays under 2^63.
    if (f > -2147483648.0f && f < 2147483648.0f)
        return FixedPoint64(static_cast<int64_t>(std::floor(f * 4294967296.0f)));
    return Saturated(f);
}

FixedPoint64 FixedPoint64::FromDouble(double d) noexcept
{
    // 2147483647.0 itself already saturates, to the raw limit just below 2147483648.
    if (d > -2147483648.0 && d < 2147483647.0)
        return FixedPoint64(static_cast<int64_t>(std::floor(d * 4294967296.0)));
    return Saturated(d);
}

int64_t FixedPoint64::FixedDiv(int64_t a, int64_t b) noexcept
{
    if (a == rawMin || b == rawMin)
        return rawMin;
    // Past this test |a / b| is under 2^30, so the shift by 32 fits. A zero divisor gives rawMax
    // or rawMin by the sign of a, and 0 / 0 gives rawMax.
    if ((Magnitude(a) >> 30) >= Magnitude(b)) // would overflow; also every zero divisor
        return (a ^ b) >= 0 ? rawMax : rawMin;
    // The quotient's fraction is dropped on purpose (3.0 / 2.0 gives 1.0): scripts written
    // against this division rely on its whole-number result.
    return Wrap(Bits(a / b) << precisionBits);
}

FixedPoint64& FixedPoint64::operator++() noexcept
{
    rawValue = Wrap(Bits(rawValue) + Bits(one));
    return *this;
}

FixedPoint64& FixedPoint64::operator--() noexcept
{
    rawValue = Wrap(Bits(rawValue) - Bits(one));
    return *this;
}

FixedPoint64 FixedPoint64::operator<<(int32_t v) const noexcept
{
    return FixedPoint64(Wrap(Bits(rawValue) << (v & 63)));
}

FixedPoint64 operator+(FixedPoint64 a, FixedPoint64 b) noexcept { return FixedPoint64(Wrap(Bits(a.rawValue) + Bits(b.rawValue))); }
FixedPoint64 operator-(FixedPoint64 a, FixedPoint64 b) noexcept { return FixedPoint64(Wrap(Bits(a.rawValue) - Bits(b.rawValue))); }
// Only the low 32 bits of b survive the shift, so a whole number outside the 32-bit range wraps.
FixedPoint64 operator+(FixedPoint64 a, int64_t b) noexcept { return FixedPoint64(Wrap(Bits(a.rawValue) + (Bits(b) << 32))); }
FixedPoint64 operator-(FixedPoint64 a, int64_t b) noexcept { return FixedPoint64(Wrap(Bits(a.rawValue) - (Bits(b) << 32))); }
FixedPoint64 operator+(int64_t a, FixedPoint64 b) noexcept { return FixedPoint64(Wrap((Bits(a) << 32) + Bits(b.rawValue))); }
FixedPoint64 operator-(int64_t a, FixedPoint64 b) noexcept { return FixedPoint64(Wrap((Bits(a) << 32) - Bits(b.rawValue))); }

FixedPoint64 operator*(FixedPoint64 a, FixedPoint64 b) noexcept
{
    // Stored values depend on this exact method, including its bias: negative operands are
    // complemented (-x - 1, not -x), so such products land a raw unit or two off.
    const uint64_t sign = (Bits(a.rawValue) ^ Bits(b.rawValue)) & 0x8000000000000000ull;
    const uint64_t x = a.rawValue < 0 ? ~Bits(a.rawValue) : Bits(a.rawValue);
    const uint64_t y = b.rawValue < 0 ? ~Bits(b.rawValue) : Bits(b.rawValue);
    const uint64_t hiA = x >> 32, loA = x & 0xFFFFFFFFull;
    const uint64_t hiB = y >> 32, loB = y & 0xFFFFFFFFull;
    // This is (x * y) >> 32, modulo 2^64; only the low product has bits to drop below a raw unit.
    // 1.5 * 2.0 gives 0 + 2^31 * 2 + 0 + (2 << 32) = 3 * 2^32, which is 3.0. For -1.0 * -1.0 both
    // x and y are 2^32 - 1, and r is 2^32 - 2, two raw units under 1.0.
    const uint64_t r = ((loA * loB) >> 32) + loA * hiB + loB * hiA + ((hiA * hiB) << 32);
    // With one negative operand the complement is undone here: 1.0 * -1.0 has r = 2^32 - 1, and ~r
    // is exactly -2^32.
    return FixedPoint64(Wrap(sign != 0 ? ~r : r));
}

FixedPoint64 operator*(FixedPoint64 a, int64_t b) noexcept { return FixedPoint64(Wrap(Bits(a.rawValue) * Bits(b))); }
FixedPoint64 operator*(int64_t a, FixedPoint64 b) noexcept { return b * a; }
FixedPoint64 operator/(FixedPoint64 a, FixedPoint64 b) noexcept { return FixedPoint64(FixedPoint64::FixedDiv(a.rawValue, b.rawValue)); }

FixedPoint64 operator/(FixedPoint64 a, int64_t b)
{
    if (b == 0)
        throw DivideByZeroException();
    if (b == -1 && a.rawValue == rawMin)
        throw OverflowException();
    // Truncates toward zero: raw -3 / 2 gives -1, where a right shift by one would give -2.
    return FixedPoint64(a.rawValue / b);
}

FixedPoint64 operator/(int64_t a, FixedPoint64 b) noexcept
{
    return FixedPoint64(FixedPoint64::FixedDiv(Wrap(Bits(a) << 32), b.rawValue));
}

} // namespace Zividuz::Engine
