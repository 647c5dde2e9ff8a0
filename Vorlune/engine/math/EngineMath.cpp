/*
 * Fills the sine, cosine and smooth-step tables and computes scalar, integer and angle helpers.
 * InitLookupTables must run before the table lookups, since until then Smooth01 returns 0 for any
 * input. Most angle routines first bring both angles into one turn with Loop and then compare
 * them, so callers may pass angles from any number of turns. The integer versions go through
 * Remainder, which throws on a zero unit, and add and subtract with wraparound, while the float
 * versions never throw.
 */
#include "engine/math/EngineMath.h"

#include "engine/errors/ArgumentException.h"
#include "engine/errors/ArithmeticException.h"
#include "NumericCast.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Zividuz::Engine {

std::array<float, EngineMath::maxCosSin> EngineMath::cosTable{};
std::array<float, EngineMath::maxCosSin> EngineMath::sinTable{};
std::array<float, EngineMath::maxSmoothFunction> EngineMath::smootFunction{};
const std::array<int32_t, 32> EngineMath::intLogTable = {
    0, 9, 1, 10, 13, 21, 2, 29, 11, 14, 16, 18, 22, 25, 3, 30,
    8, 12, 20, 28, 15, 17, 24, 7, 19, 27, 23, 6, 26, 5, 4, 31};

namespace {

// Integer angle arithmetic wraps like the rest of the engine's integer code instead of
// overflowing into undefined behaviour.
int32_t WrapAdd(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Remainder with the sign of the dividend; the one quotient that does not fit (min / -1)
// still has the remainder 0.
int32_t Remainder(int32_t x, int32_t m)
{
    if (m == 0)
        throw DivideByZeroException();
    if (m == -1)
        return 0;
    return x % m;
}

template <class T>
std::string NumberText(T value)
{
    // The shortest text that reads back as the same value takes at most 24 characters for a
    // double. to_chars writes no terminator, so the string's length comes from result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class T>
[[noreturn]] void ThrowMinGreaterThanMax(T a, T b)
{
    throw ArgumentException("", "'" + NumberText(a) + "' cannot be greater than " + NumberText(b) + ".");
}

// A NaN fails every comparison here, so a NaN x is returned unchanged and a NaN bound does not
// throw.
template <class T>
T ClampChecked(T x, T a, T b)
{
    if (a > b)
        ThrowMinGreaterThanMax(a, b);
    if (x < a)
        return a;
    if (x > b)
        return b;
    return x;
}

float QuietNaN() noexcept
{
    return std::bit_cast<float>(0xFFC00000u);
}

} // namespace

void EngineMath::InitLookupTables()
{
    for (int32_t i = 0; i < maxCosSin; ++i) {
        // One turn split into 256 steps: entry 64 is a quarter turn.
        const float angle = static_cast<float>(i) * 6.2831855f * 0.00390625f;
        cosTable[i] = std::cos(angle);
        sinTable[i] = std::sin(angle);
    }
    for (int32_t j = 0; j < maxSmoothFunction; ++j) {
        // Spreads the 1024 entries over -3 up to just below 3. Dividing by tanh(3), about 0.99505,
        // is what the factor 1.00497 below does: entry 0 becomes 0, entry 512 is 0.5 and the last
        // one is just under 1.
        const double x = static_cast<double>(j) * 6.0 * 0.0009765625 - 3.0;
        const double tanh = (std::exp(x) - std::exp(-x)) / (std::exp(-x) + std::exp(x));
        smootFunction[j] = static_cast<float>(tanh * 0.5 * 1.0049698233204867 + 0.5);
    }
}

uint8_t EngineMath::WideAngleToIndex(double index) noexcept
{
    return Framework::WrappingCast<uint8_t>(index);
}

float EngineMath::Smooth01(float x) noexcept
{
    // Saturating keeps a huge x at the int32 limits, so the clamp below picks the nearest end of
    // the table. 0.5 reads entry 512.
    const int32_t index = Framework::SaturatingCast<int32_t>(x * 1024.0f);
    return smootFunction[std::clamp(index, 0, maxSmoothFunction - 1)];
}

int32_t EngineMath::IntLog2(int32_t value) noexcept
{
    // Copies the highest set bit into all lower ones, so 8 to 15 all become 15. The multiplication
    // then puts a distinct 5-bit pattern on top for each such value: 15 gives index 14, which
    // holds 3. Zero returns 0 and a negative value returns 31.
    int32_t v = value;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return intLogTable[(static_cast<uint32_t>(v) * 0x07C4ACDDu) >> 27];
}

Framework::Vector2 EngineMath::AngleToVector2(float angle) noexcept
{
    return {std::cos(angle), std::sin(angle)};
}

float EngineMath::PingPong01(float x, float offset, float amplification) noexcept
{
    // A triangle peaking at x = 0.5. With offset 0 and amplification 1, 0.25 and 0.75 both give
    // 0.5.
    const float r = x < 0.5f ? (x * amplification + offset) * 2.0f : ((1.0f - x) * amplification + offset) * 2.0f;
    if (r < 0.0f)
        return 0.0f;
    if (r > 1.0f)
        return 1.0f;
    return r;
}

float EngineMath::Loop(float x, float max) noexcept
{
    const float r = std::fmod(x, max);
    // fmod keeps the sign of x, so -90 with max 360 leaves -90 and becomes 270.
    return r < 0.0f ? r + max : r;
}

int32_t EngineMath::Loop(int32_t x, int32_t max)
{
    const int32_t r = Remainder(x, max);
    return r < 0 ? WrapAdd(r, max) : r;
}

float EngineMath::ApproxAtan(float x) noexcept
{
    // Meant for x from -1 to 1, where it is exact at 0 and at both ends (an eighth of a turn).
    // ApproxAtan2 keeps its quotients in that range.
    return x * ((1.0f - std::fabs(x)) * 0.273f + 0.7853982f);
}

float EngineMath::ApproxAtan2(float y, float x) noexcept
{
    if (x == 0.0f && y == 0.0f)
        return QuietNaN();
    // Dividing by the larger component keeps the quotient within -1 to 1 and the divisor away from
    // zero. The steep case uses atan(y/x) = ±π/2 - atan(x/y).
    if (std::fabs(x) > std::fabs(y)) {
        const float a = ApproxAtan(y / x);
        if (x > 0.0f)
            return a;
        return y >= 0.0f ? a + 3.1415927f : a - 3.1415927f;
    }
    const float a = ApproxAtan(x / y);
    return y > 0.0f ? 1.5707964f - a : -1.5707964f - a;
}

float EngineMath::SimpleApproxAtan2(float y, float x) noexcept
{
    if (x == 0.0f && y == 0.0f)
        return QuietNaN();
    // The result is not in radians: it rises by 1 per eighth of a turn, so (1, 1) gives 1 and
    // straight up gives 2. It keeps the order of angles, which suits sorting. The negative x axis
    // gives -4, where ApproxAtan2 gives +π.
    if (std::fabs(x) > std::fabs(y)) {
        const float t = y / x;
        if (x > 0.0f)
            return t;
        return y > 0.0f ? t + 4.0f : t - 4.0f;
    }
    const float t = x / y;
    return y > 0.0f ? 2.0f - t : -2.0f - t;
}

bool EngineMath::IsFinite(double d) noexcept
{
    // Infinities and NaNs are the values whose exponent bits are all set.
    return (std::bit_cast<uint64_t>(d) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

bool EngineMath::IsFinite(float f) noexcept
{
    return (std::bit_cast<uint32_t>(f) & 0x7F800000u) != 0x7F800000u;
}

uint32_t EngineMath::Clamp(uint32_t x, uint32_t a, uint32_t b) { return ClampChecked(x, a, b); }
int32_t EngineMath::Clamp(int32_t x, int32_t a, int32_t b) { return ClampChecked(x, a, b); }
float EngineMath::Clamp(float x, float a, float b) { return ClampChecked(x, a, b); }
double EngineMath::Clamp(double x, double a, double b) { return ClampChecked(x, a, b); }

float EngineMath::ClampAvg(float value, float min, float max)
{
    // Crossed or equal bounds give their midpoint instead of the exception from Clamp: min 5 and
    // max 3 return 4.
    return max > min ? Clamp(value, min, max) : (min + max) * 0.5f;
}

double EngineMath::StdDeviation(std::span<const int32_t> samples, double& avg) noexcept
{
    // A 64-bit sum, as a few large samples would overflow 32 bits.
    int64_t sum = 0;
    for (const int32_t s : samples)
        sum += s;
    const double count = static_cast<double>(samples.size());
    avg = static_cast<double>(sum) / count;
    double squares = 0.0;
    for (const int32_t s : samples) {
        const double d = static_cast<double>(s) - avg;
        squares += d * d;
    }
    // Divides by n - 1, the sample deviation: {2, 4} gives √2. A single sample gives NaN, and an
    // empty span sets avg to NaN.
    return std::sqrt(squares / (count - 1.0));
}

int32_t EngineMath::GCD(int32_t a, int32_t b)
{
    // Euclid on the magnitudes: with a negative operand the signed remainder loop never
    // reaches zero (GCD(-4, 6) would spin forever).
    uint32_t x = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    uint32_t y = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    while (x != 0 && y != 0) {
        if (y < x)
            x %= y;
        else
            y %= x;
    }
    // One of the two is zero by now and the other is the divisor. GCD(0, n) is the magnitude of n,
    // and GCD(0, 0) is 0, which LCM and GetRatio check for before dividing.
    const uint32_t g = x != 0 ? x : y;
    if (g > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw OverflowException(); // only 2^31 itself, from (min, 0) or (min, min)
    return static_cast<int32_t>(g);
}

int32_t EngineMath::LCM(int32_t a, int32_t b)
{
    int32_t c = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    if (c < 0) {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (c == std::numeric_limits<int32_t>::min())
            throw OverflowException();
        c = -c;
    }
    const int32_t g = GCD(a, b);
    if (g == 0)
        throw DivideByZeroException();
    return c / g;
}

void EngineMath::GetRatio(int32_t w, int32_t h, int32_t& a, int32_t& b)
{
    // The divisor is never negative, so both signs survive: 1920 by 1080 has divisor 120 and gives
    // 16 and 9. Zero occurs only when both inputs are zero.
    const int32_t g = GCD(w, h);
    if (g == 0) {
        a = w;
        b = h;
    } else {
        a = w / g;
        b = h / g;
    }
}

uint32_t EngineMath::GetSimpleRandRaw(double f) noexcept
{
    // Maps 0 to 1 onto the whole uint32 range; the product stays in double because float cannot
    // hold 4294967295. SimpleRand never leaves a state of 0, so a seed drawn here needs
    // ValidateSeed.
    return Framework::SaturatingCast<uint32_t>(f * 4294967295.0);
}

float EngineMath::AngleBetweenCCW(float angleSmaller, float angleLarger, float angleUnit) noexcept
{
    const float a = Loop(angleSmaller, angleUnit);
    const float b = Loop(angleLarger, angleUnit);
    // From 350 to 10 in degrees is 10 + 360 - 350 = 20. Equal angles give a full turn, not 0.
    return a < b ? b - a : b + angleUnit - a;
}

int32_t EngineMath::AngleBetweenCCW(int32_t angleSmaller, int32_t angleLarger, int32_t angleUnit)
{
    const int32_t a = Loop(angleSmaller, angleUnit);
    const int32_t b = Loop(angleLarger, angleUnit);
    return a < b ? WrapSub(b, a) : WrapSub(WrapAdd(b, angleUnit), a);
}

float EngineMath::AbsoluteAngleDifference(float angleA, float angleB, float angleUnit) noexcept
{
    const float a = Loop(angleA, angleUnit);
    const float b = Loop(angleB, angleUnit);
    // Takes the shorter way round, at most half a turn: 350 and 10 give min(340, 20) = 20.
    if (a < b)
        return std::min(b - a, a + angleUnit - b);
    return std::min(a - b, b + angleUnit - a);
}

int32_t EngineMath::AbsoluteAngleDifference(int32_t angleA, int32_t angleB, int32_t angleUnit)
{
    const int32_t a = Loop(angleA, angleUnit);
    const int32_t b = Loop(angleB, angleUnit);
    if (a < b)
        return std::min(WrapSub(b, a), WrapSub(WrapAdd(a, angleUnit), b));
    return std::min(WrapSub(a, b), WrapSub(WrapAdd(b, angleUnit), a));
}

float EngineMath::AngleDifferenceWithSide(float angleA, float angleB, float angleUnit) noexcept
{
    // The half turn added here and removed at the end puts the result in [-half, half), positive
    // when B lies ahead of A. 350 to 10 gives -160, then 200, then 20; exactly opposite angles
    // give -180.
    float f = std::fmod(angleB - angleA + angleUnit * 0.5f, angleUnit);
    if (f < 0.0f)
        f += angleUnit;
    return f - angleUnit * 0.5f;
}

int32_t EngineMath::AngleDifferenceWithSide(int32_t angleA, int32_t angleB, int32_t angleUnit)
{
    // Rounds down for an odd unit: 5 gives half 2 and results from -2 to 2.
    const int32_t half = angleUnit >> 1;
    int32_t f = Remainder(WrapAdd(WrapSub(angleB, angleA), half), angleUnit);
    if (f < 0)
        f = WrapAdd(f, angleUnit);
    return WrapSub(f, half);
}

float EngineMath::AngleLerpCCW(float angleA, float angleB, float t, float angleUnit) noexcept
{
    const float a = Loop(angleA, angleUnit);
    const float b = Loop(angleB, angleUnit);
    if (a < b)
        return a + (b - a) * t;
    // The path crosses zero, so the sum can pass a full turn: 350 to 10 at t = 0.5 reaches 360 and
    // wraps to 0. Equal angles also come here and sweep a whole turn.
    return Loop(a + (b + angleUnit - a) * t, angleUnit);
}

} // namespace Zividuz::Engine
