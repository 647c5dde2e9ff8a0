/*
 * Pins down the exact raw results of two fixed-point number types, one with 16 fraction bits in 32
 * and one with 32 fraction bits in 64. The tests cover conversion from floating point, arithmetic,
 * division and comparison with integers. Expected values are often raw integers, because rounding,
 * saturation and wrapping differ by a single unit that a converted double could hide. Several
 * results differ from ordinary arithmetic, and they are fixed here as the behaviour callers get.
 */
#include "engine/errors/ArithmeticException.h"
#include "engine/math/FixedPoint.h"
#include "engine/math/FixedPoint64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zividuz::Engine;

namespace {
constexpr int32_t raw32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t raw32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t raw64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t raw64Min = std::numeric_limits<int64_t>::min();
// The raw value of 1.0, which is 2^32. Raw expectations below are written as multiples of it, so
// -one64 / 2 stands for -0.5.
constexpr int64_t one64 = FixedPoint64::one;
} // namespace

TEST(FixedPoint, ConversionFromFloatsSaturatesOutsideTheIntegerRange)
{
    // A raw value is the number times 65536, floored: 1.5 gives 98304, and -1/131072 gives -0.5,
    // which floors to -1. Out-of-range input takes the nearest limit and NaN becomes 0.
    const struct {
        double value;
        int32_t raw;
    } cases[] = {
        {1.5, 98304}, {-0.5, -32768}, {0.0, 0}, {40000.0, raw32Max}, {-40000.0, raw32Min},
        {32767.5, raw32Max},      // the upper test is strict
        {32767.0, raw32Max},
        {-32767.5, -2147450880},  // converts normally
        {1.0 / 131072.0, 0},      // half a raw unit floors away
        {-1.0 / 131072.0, -1},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedPoint::FromDouble(c.value).rawValue, c.raw) << c.value;
        // These values are exact as floats too, so both conversions must agree to the last unit.
        EXPECT_EQ(FixedPoint::FromFloat(static_cast<float>(c.value)).rawValue, c.raw) << c.value;
    }
    EXPECT_EQ(FixedPoint(98304).ToFloat(), 1.5f);
    EXPECT_EQ(static_cast<double>(FixedPoint(-32768)), -0.5);
}

TEST(FixedPoint, ArithmeticOnRawValues)
{
    const FixedPoint a = FixedPoint::FromDouble(1.5), b = FixedPoint::FromDouble(2.0);
    EXPECT_EQ((a + b).ToDouble(), 3.5);
    EXPECT_EQ((a - b).ToDouble(), -0.5);
    EXPECT_EQ((a + 2).ToDouble(), 3.5);
    EXPECT_EQ((2 - a).ToDouble(), 0.5);
    EXPECT_EQ((a * b).ToDouble(), 3.0);
    EXPECT_EQ((FixedPoint::FromDouble(-1.5) * FixedPoint::FromDouble(0.5)).ToDouble(), -0.75);
    EXPECT_EQ((a * 3).ToDouble(), 4.5);
    // Dividing by a plain integer divides the raw value and so keeps the fraction, unlike division
    // by another fixed-point number in the next test.
    EXPECT_EQ((FixedPoint::FromDouble(7.5) / 2).ToDouble(), 3.75);
    FixedPoint c = a;
    EXPECT_EQ((++c).ToDouble(), 2.5);
    EXPECT_EQ((--c).ToDouble(), 1.5);
    EXPECT_EQ((a >> 1).ToDouble(), 0.75);
    EXPECT_EQ((a << 33).ToDouble(), 3.0); // the count is taken modulo 32
    EXPECT_EQ(FixedPoint(raw32Max) + FixedPoint(1), FixedPoint(raw32Min)); // wraps
    // Floor goes towards negative infinity, so -0.5 becomes -1 and not 0.
    EXPECT_EQ(FixedPoint::FromDouble(-0.5).Floor().ToDouble(), -1.0);
    EXPECT_EQ(FixedPoint::FromDouble(1.75).Floor().ToDouble(), 1.0);
}

TEST(FixedPoint, DivisionDropsTheFractionAndSaturates)
{
    // The quotient of two fixed-point numbers is a whole number truncated towards zero: 3 / 2
    // gives 1 and -7 / 2 gives -3, not -4.
    const auto div = [](double a, double b) { return (FixedPoint::FromDouble(a) / FixedPoint::FromDouble(b)).ToDouble(); };
    EXPECT_EQ(div(3.0, 2.0), 1.0);
    EXPECT_EQ(div(1.0, 3.0), 0.0);
    EXPECT_EQ(div(-7.0, 2.0), -3.0);
    EXPECT_EQ((6 / FixedPoint::FromDouble(4.0)).ToDouble(), 1.0);
    // A zero divisor saturates instead of throwing, and the dividend's sign picks the limit, with
    // 0 counting as positive.
    EXPECT_EQ(FixedPoint::FixedDiv(65536, 0), raw32Max);
    EXPECT_EQ(FixedPoint::FixedDiv(0, 0), raw32Max);
    EXPECT_EQ(FixedPoint::FixedDiv(-65536, 0), raw32Min);
    EXPECT_EQ(FixedPoint::FixedDiv(raw32Min, 65536), raw32Min);
    EXPECT_EQ(FixedPoint::FixedDiv(65536, raw32Min), raw32Min);
    EXPECT_EQ(FixedPoint::FixedDiv(16384 * 65536, 65536), raw32Max); // quotient 16384 would not fit
    EXPECT_EQ(FixedPoint::FixedDiv(-(16384 * 65536), 65536), raw32Min);
    // Division by a plain integer throws instead. The smallest raw value divided by -1 would be
    // 2^31, one more than an int32_t can hold.
    EXPECT_THROW(FixedPoint::FromDouble(1.0) / 0, DivideByZeroException);
    EXPECT_THROW(FixedPoint(raw32Min) / -1, OverflowException);
}

TEST(FixedPoint, ComparisonWithIntegersIsExact)
{
    const FixedPoint one = FixedPoint::FromDouble(1.0);
    EXPECT_FALSE(one > 2);
    EXPECT_TRUE(one < 2);
    EXPECT_FALSE(one < 1);
    EXPECT_TRUE(FixedPoint::FromDouble(1.5) > 1);
    EXPECT_FALSE(one > 40000); // 40000 is beyond the fixed range, not a wrapped negative number
    EXPECT_TRUE(one > -40000);
    EXPECT_TRUE(one < FixedPoint::FromDouble(1.5));
}

TEST(FixedPoint64, ConversionLimits)
{
    const struct {
        double value;
        int64_t raw;
    } doubles[] = {
        {1.0, one64}, {-0.5, -one64 / 2}, {2147483646.5, 2147483646 * one64 + one64 / 2},
        {2147483647.0, raw64Max}, // the upper test is strict
        {-2147483648.0, raw64Min}, {-2147483647.5, -2147483647 * one64 - one64 / 2},
        {std::nan(""), 0}, {1e300, raw64Max},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(FixedPoint64::FromDouble(c.value).rawValue, c.raw) << c.value;
    // Floats near 2^31 are 128 apart, so 2147483647 cannot be written as one. The limits therefore
    // need their own table instead of sharing the doubles.
    const struct {
        float value;
        int64_t raw;
    } floats[] = {
        {2147483648.0f, raw64Max}, {-2147483648.0f, raw64Min},
        {2147483520.0f, 2147483520 * one64}, // the largest float below 2^31
        {-0.25f, -one64 / 4}, {std::nanf(""), 0},
    };
    for (const auto& c : floats)
        EXPECT_EQ(FixedPoint64::FromFloat(c.value).rawValue, c.raw) << c.value;
    EXPECT_EQ(FixedPoint64::FromDouble(-0.5).ToInt32(), -1); // the floor
    EXPECT_EQ(static_cast<int64_t>(FixedPoint64::FromDouble(2.75)), 2);
    EXPECT_EQ(FixedPoint64::FromDouble(-2.25).Floor().ToDouble(), -3.0);
}

TEST(FixedPoint64, ProductsFollowTheComplementMethod)
{
    // Works on raw values so that a deviation of one or two units stays visible. With positive
    // factors the product is exact: 1.5 × 2.5 gives 3.75.
    const auto mul = [](int64_t a, int64_t b) { return (FixedPoint64(a) * FixedPoint64(b)).rawValue; };
    EXPECT_EQ(mul(one64, one64), one64);
    EXPECT_EQ(mul(-one64, one64), -one64);
    EXPECT_EQ(mul(one64 * 3 / 2, one64 * 5 / 2), one64 * 15 / 4);
    // Both negative: complements 2^32 - 1 each, so the square of -1 is two raw units short of 1.
    EXPECT_EQ(mul(-one64, -one64), one64 - 2);
    // -0.5 × 2: the complement 2^31 - 1 times 2 is 2^32 - 2, complemented back to -(2^32 - 1).
    EXPECT_EQ(mul(-one64 / 2, 2 * one64), -one64 + 1);
    // A plain integer factor multiplies the raw value directly, so negative operands lose no units
    // here.
    EXPECT_EQ((FixedPoint64::FromDouble(1.5) * int64_t{-3}).ToDouble(), -4.5);
}

TEST(FixedPoint64, DivisionComparisonAndArithmetic)
{
    const FixedPoint64 a = FixedPoint64::FromDouble(3.0), b = FixedPoint64::FromDouble(2.0);
    // As in the 32-bit type, a fixed-point divisor drops the fraction while an integer divisor
    // keeps it: 3 / 2 is 1 in the first case and 1.5 in the second.
    EXPECT_EQ((a / b).ToDouble(), 1.0);
    EXPECT_EQ((a / int64_t{2}).ToDouble(), 1.5);
    EXPECT_EQ(FixedPoint64::FixedDiv(one64, 0), raw64Max);
    EXPECT_EQ(FixedPoint64::FixedDiv(-one64, 0), raw64Min);
    EXPECT_THROW(a / int64_t{0}, DivideByZeroException);
    EXPECT_THROW(FixedPoint64(raw64Min) / int64_t{-1}, OverflowException);
    const FixedPoint64 one = FixedPoint64::FromDouble(1.0);
    EXPECT_FALSE(one > 2);
    EXPECT_TRUE(one < 2);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    EXPECT_TRUE(one > -2147483647 - 1);
    EXPECT_EQ((one + int64_t{1}).ToDouble(), 2.0);
    EXPECT_EQ((int64_t{1} - b).ToDouble(), -1.0);
    FixedPoint64 c = one;
    EXPECT_EQ((++c).ToDouble(), 2.0);
    // The shift count is taken modulo 64, so 65 shifts by one.
    EXPECT_EQ((one << 65).ToDouble(), 2.0);
}
