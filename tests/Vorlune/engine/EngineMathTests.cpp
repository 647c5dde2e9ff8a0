/*
 * Pins the scalar helpers of EngineMath: table-driven sine, cosine and smoothing, approximate arc
 * tangents, wrapped angles, clamping, integer arithmetic and small random-number steps. The table
 * tests share a fixture that fills the lookup tables once before any of them reads an entry; the
 * other tests call the functions directly. Many cases sit on a boundary, such as wrapping, zero,
 * not-a-number or the smallest integer, because that is where the results are easiest to change by
 * accident.
 */
#include "engine/errors/ArgumentException.h"
#include "engine/errors/ArithmeticException.h"
#include "engine/math/EngineMath.h"
#include "NumericCast.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace Zividuz::Engine;
using Framework::Vector2;

namespace {

// GoogleTest runs the setup once, before the first test of this suite. A test that reads the sine,
// cosine or smoothing table belongs here, so that it doesn't depend on another suite having filled
// them.
class EngineMathTables : public testing::Test {
protected:
    static void SetUpTestSuite() { EngineMath::InitLookupTables(); }
};

} // namespace

TEST_F(EngineMathTables, EntriesAreSinglePrecisionSineAndCosineAt256StepsPerTurn)
{
    EXPECT_EQ(EngineMath::CosTable()[0], 1.0f);
    EXPECT_EQ(EngineMath::SinTable()[0], 0.0f);
    EXPECT_EQ(EngineMath::SinTable()[64], 1.0f);
    EXPECT_EQ(EngineMath::CosTable()[128], -1.0f);
    EXPECT_NEAR(EngineMath::CosTable()[32], 0.70710678f, 1e-7f);
    // The angle is built in floats exactly as i × 6.2831855 × 0.00390625.
    const float angle = 37.0f * 6.2831855f * 0.00390625f;
    // Exact equality requires the table to use the single-precision functions on this same float
    // angle; building it in double could change the last bit.
    EXPECT_EQ(EngineMath::CosTable()[37], std::cos(angle));
    EXPECT_EQ(EngineMath::SinTable()[37], std::sin(angle));
}

TEST_F(EngineMathTables, QuickSineAndCosineRoundToTheNearestStepAndWrap)
{
    // One table step in radians, about 0.0245; RadTo256 is the number of steps per radian, about
    // 40.74.
    const double step = 1.0 / EngineMath::RadTo256;
    EXPECT_EQ(EngineMath::QuickCos(0.0), 1.0f);
    EXPECT_EQ(EngineMath::QuickSin(1.5707963267948966), 1.0f); // index 64
    // Truncation after adding half a step: both small negative angles read index 0.
    EXPECT_EQ(EngineMath::QuickSin(-0.01), EngineMath::SinTable()[0]);
    EXPECT_EQ(EngineMath::QuickSin(-0.02), EngineMath::SinTable()[0]);
    // In steps, -0.02 is about -0.81, and adding 0.5 gives -0.31, which truncates to 0. One step
    // less gives -1.31, which truncates to -1 and wraps to 255.
    EXPECT_EQ(EngineMath::QuickSin(-0.02 - step), EngineMath::SinTable()[255]);
    EXPECT_NEAR(EngineMath::SinTable()[255], -0.02454123f, 1e-6f); // off by the float angle's rounding
    // Many hours of game time as an angle: far beyond a 32-bit index, still the right step.
    EXPECT_EQ(EngineMath::QuickSin(1099511627840.0 * step), 1.0f);                       // step 2^40 + 64
    EXPECT_EQ(EngineMath::QuickCos(-1099511627840.0 * step), EngineMath::CosTable()[193]); // truncates to -(2^40 + 63): 193
    EXPECT_EQ(EngineMath::QuickCos(std::nan("")), EngineMath::CosTable()[0]);
    // Integer angles are steps, modulo 256.
    EXPECT_EQ(EngineMath::QuickSin(int32_t{64 + 256}), 1.0f);
    EXPECT_EQ(EngineMath::QuickCos(int32_t{-128}), -1.0f);
    EXPECT_EQ(EngineMath::QuickSin(uint8_t{192}), -1.0f);
}

// Angles whose steps lie near and beyond a 64-bit count still wrap as the exact truncation does,
// and infinities read index 0 like not-a-number.
TEST_F(EngineMathTables, QuickSineWrapsAngleStepsOfAnyMagnitude)
{
    const double step = 1.0 / EngineMath::RadTo256;
    const double inf = std::numeric_limits<double>::infinity();
    // Covers fractions, values close to and exactly at ±2^63, the next double beyond 2^64, and
    // magnitudes whose conversion to a 64-bit integer would be undefined in C++.
    for (const double steps : {255.75, -255.25, 123456789012.3, -98765432109.7, 8.9e18, -8.9e18, 9.1e18, -9.1e18, 0x1p63, -0x1p63, 0x1p64 + 0x1p12,
                               -(0x1p64 + 0x1p12), 1e300, -1e300, inf, -inf}) {
        const double angle = steps * step;
        const uint8_t index = Framework::WrappingCast<uint8_t>(angle * EngineMath::RadTo256 + 0.5);
        // Comparing the bits tells 0.0 from -0.0, which a float comparison would accept as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(EngineMath::QuickSin(angle)), std::bit_cast<uint32_t>(EngineMath::SinTable()[index]))
            << steps;
    }
    EXPECT_EQ(EngineMath::QuickSin(inf), EngineMath::SinTable()[0]);
    EXPECT_EQ(EngineMath::QuickCos(-inf), EngineMath::CosTable()[0]);
}

TEST_F(EngineMathTables, Smooth01ReadsTheTableClampedAtBothEnds)
{
    const auto& table = EngineMath::SmoothTable();
    EXPECT_NEAR(table[0], 0.0f, 1e-6f);
    EXPECT_LT(table[1023], 1.0f);
    EXPECT_GT(table[1023], 0.99f);
    EXPECT_EQ(EngineMath::Smooth01(0.5f), 0.5f); // x = 0 at entry 512
    EXPECT_EQ(EngineMath::Smooth01(-0.3f), table[0]);
    // The table has 1024 entries, so an input of 1 would index entry 1024 and is held at 1023.
    // Negative input and not-a-number both end at entry 0.
    EXPECT_EQ(EngineMath::Smooth01(1.0f), table[1023]);
    EXPECT_EQ(EngineMath::Smooth01(40.0f), table[1023]);
    EXPECT_EQ(EngineMath::Smooth01(std::numeric_limits<float>::quiet_NaN()), table[0]);
    // 0.25 reads entry 256 and 0.26 a later one, about ten further on, so the curve must rise
    // between them.
    EXPECT_LT(EngineMath::Smooth01(0.25f), EngineMath::Smooth01(0.26f));
}

TEST(EngineMath, Dir8AndIntLog2)
{
    // The index wraps modulo 8, negative values included: 9 reads direction 1 and -1 reads
    // direction 7.
    EXPECT_EQ(EngineMath::Dir8(9), Vector2(1, 1));
    EXPECT_EQ(EngineMath::Dir8(4), Vector2(-1, 0));
    EXPECT_EQ(EngineMath::Dir8(-1), Vector2(1, -1));
    // The logarithm is rounded down, so 1023 gives 9 and 1024 gives 10. Zero has no logarithm and
    // reports 0.
    const std::pair<int32_t, int32_t> logs[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {2147483647, 30}};
    for (const auto& [value, expected] : logs)
        EXPECT_EQ(EngineMath::IntLog2(value), expected) << value;
    EXPECT_EQ(EngineMath::AngleToVector2(0.0f), Vector2(1, 0));
}

TEST(EngineMath, ArcTangents)
{
    // A not-a-number never equals itself, so the bits are compared: a quiet one with the sign bit
    // set.
    EXPECT_EQ(std::bit_cast<uint32_t>(EngineMath::ApproxAtan2(0, 0)), 0xFFC00000u);
    EXPECT_TRUE(std::isnan(EngineMath::SimpleApproxAtan2(0, 0)));
    EXPECT_EQ(EngineMath::ApproxAtan2(0, -1), 3.1415927f);
    // At half a turn the pseudo-angle is -4 while ApproxAtan2 gives +π. The octant list below
    // leaves that direction out.
    EXPECT_EQ(EngineMath::SimpleApproxAtan2(0, -1), -4.0f);
    EXPECT_EQ(EngineMath::ApproxAtan2(0, 1), 0.0f);
    EXPECT_EQ(EngineMath::ApproxAtan2(1, 1), 1.5707964f - 0.7853982f);
    EXPECT_EQ(EngineMath::ApproxAtan2(-1, 0), -1.5707964f);
    // For the ratio r = 0.5 the approximation is r · (0.273 · (1 - r) + π/4), about 0.461, and the
    // third quadrant shifts it by -π.
    EXPECT_NEAR(EngineMath::ApproxAtan2(-0.5f, -1), -3.1415927f + 0.5f * (0.5f * 0.273f + 0.7853982f), 1e-6f);
    // The pseudo-angle equals the angle in eighths of a turn at every multiple of π/4.
    const struct {
        float y, x, expected;
    } octants[] = {{0, 1, 0}, {1, 1, 1}, {1, 0, 2}, {1, -1, 3}, {-1, -1, -3}, {-1, 0, -2}, {-1, 1, -1}};
    for (const auto& o : octants)
        EXPECT_EQ(EngineMath::SimpleApproxAtan2(o.y, o.x), o.expected) << o.y << "," << o.x;
}

TEST(EngineMath, AnglesInAnyUnit)
{
    // Equal angles count as a full turn, not as 0, also when they differ by whole turns as 10 and
    // 370 do.
    EXPECT_EQ(EngineMath::AngleBetweenCCW(10.0f, 10.0f, 360.0f), 360.0f);
    EXPECT_EQ(EngineMath::AngleBetweenCCW(350.0f, 10.0f, 360.0f), 20.0f);
    EXPECT_EQ(EngineMath::AngleBetweenCCW(10, 370, 360), 360);
    EXPECT_EQ(EngineMath::AngleBetweenCCW(-10, 10, 360), 20);
    EXPECT_EQ(EngineMath::AbsoluteAngleDifference(350.0f, 10.0f, 360.0f), 20.0f);
    EXPECT_EQ(EngineMath::AbsoluteAngleDifference(10, 350, 360), 20);
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(350.0f, 10.0f, 360.0f), 20.0f);
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(10.0f, 350.0f, 360.0f), -20.0f);
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(0.0f, 180.0f, 360.0f), -180.0f); // [-half, half)
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(350, 10, 360), 20);
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(10, 350, 360), -20);
    // The shorter way crosses the wrap: 5 - 250 = -245, and adding 256 gives 11.
    EXPECT_EQ(EngineMath::AngleDifferenceWithSide(250, 5, 256), 11);
    EXPECT_EQ(EngineMath::AngleLerpCCW(10.0f, 20.0f, 0.5f, 360.0f), 15.0f);
    // Half of the 20 degrees from 350 lands on 360, which wraps to 0.
    EXPECT_EQ(EngineMath::AngleLerpCCW(350.0f, 10.0f, 0.5f, 360.0f), 0.0f);
    EXPECT_EQ(EngineMath::AngleLerpCCW(350.0f, 10.0f, 0.25f, 360.0f), 355.0f);
}

TEST(EngineMath, LoopKeepsTheSignRule)
{
    EXPECT_EQ(EngineMath::Loop(-30.0f, 360.0f), 330.0f);
    EXPECT_EQ(EngineMath::Loop(725.0f, 360.0f), 5.0f);
    EXPECT_EQ(EngineMath::Loop(-1, 256), 255);
    EXPECT_EQ(EngineMath::Loop(512, 256), 0);
    // In C++ the remainder of the smallest integer by -1 overflows and is undefined, so this case
    // needs handling ahead of the plain operation.
    EXPECT_EQ(EngineMath::Loop(std::numeric_limits<int32_t>::min(), -1), 0);
    EXPECT_THROW(EngineMath::Loop(5, 0), DivideByZeroException);
    EXPECT_THROW(EngineMath::AngleBetweenCCW(5, 6, 0), DivideByZeroException);
}

TEST(EngineMath, ClampRefusesAnInvertedRange)
{
    EXPECT_EQ(EngineMath::Clamp(5, 1, 3), 3);
    EXPECT_EQ(EngineMath::Clamp(5u, 7u, 9u), 7u);
    EXPECT_EQ(EngineMath::Clamp(-2.5, -1.0, 1.0), -1.0);
    // Comparisons with not-a-number are false, so neither bound applies and the value passes
    // through.
    EXPECT_TRUE(std::isnan(EngineMath::Clamp(std::nanf(""), 0.0f, 1.0f)));
    // Returns the exception's text, or "no error" if the call succeeds. An exception of another
    // type is not caught and fails the test.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const ArgumentException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { EngineMath::Clamp(5, 3, 1); }), "'3' cannot be greater than 1.");
    EXPECT_EQ(message([] { EngineMath::Clamp(5u, 3u, 1u); }), "'3' cannot be greater than 1.");
    EXPECT_EQ(message([] { EngineMath::Clamp(0.0f, 0.5f, 0.25f); }), "'0.5' cannot be greater than 0.25.");
    EXPECT_EQ(message([] { EngineMath::Clamp(0.0, 2.0, -1.5); }), "'2' cannot be greater than -1.5.");
    // An inverted range is accepted here and answered with its midpoint, (3 + 1) / 2 = 2, whatever
    // the value.
    EXPECT_EQ(EngineMath::ClampAvg(5.0f, 3.0f, 1.0f), 2.0f);
    EXPECT_EQ(EngineMath::ClampAvg(5.0f, 1.0f, 3.0f), 3.0f);
}

TEST(EngineMath, IntegerHelpers)
{
    EXPECT_EQ(EngineMath::GCD(0, 7), 7);
    EXPECT_EQ(EngineMath::GCD(7, 0), 7);
    EXPECT_EQ(EngineMath::GCD(12, 18), 6);
    EXPECT_EQ(EngineMath::GCD(-4, 6), 2); // a negative operand must not spin forever
    EXPECT_EQ(EngineMath::LCM(4, 6), 12);
    EXPECT_EQ(EngineMath::LCM(-4, 6), 12);
    // The magnitude of the smallest integer, 2147483648, does not fit in 32 bits.
    EXPECT_THROW(EngineMath::LCM(std::numeric_limits<int32_t>::min(), 1), OverflowException);
    // The greatest common divisor of 0 and 0 is 0, and the product is divided by it. GetRatio
    // below answers the same input with 0 and 0 instead.
    EXPECT_THROW(EngineMath::LCM(0, 0), DivideByZeroException);
    int32_t a = 0, b = 0;
    EngineMath::GetRatio(1920, 1080, a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(16, 9));
    EngineMath::GetRatio(0, 0, a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 0));
    // The common divisor is 2, so the ratio stays large.
    EngineMath::GetRatio(1366, 768, a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(683, 384));
}

TEST(EngineMath, StdDeviationIsTheSampleDeviation)
{
    const std::vector<int32_t> samples = {2, 4, 4, 4, 5, 5, 7, 9};
    double avg = 0;
    // The mean is 40 / 8 = 5 and the squared deviations add up to 32. Dividing by 7 rather than 8
    // is what makes it the sample deviation; with 8 the result would be 2.
    EXPECT_DOUBLE_EQ(EngineMath::StdDeviation(samples, avg), std::sqrt(32.0 / 7.0));
    EXPECT_EQ(avg, 5.0);
}

TEST(EngineMath, SmallScalarHelpers)
{
    EXPECT_EQ(EngineMath::PingPong01(0.25f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(EngineMath::PingPong01(0.75f, 0.0f, 1.0f), 0.5f);
    // The wave climbs to 1 at 0.5 and falls again, the second argument is added, and the sum is
    // held within 0 and 1: 1 + 0.3 gives 1, and 0.2 - 0.5 gives 0.
    EXPECT_EQ(EngineMath::PingPong01(0.5f, 0.3f, 1.0f), 1.0f);
    EXPECT_EQ(EngineMath::PingPong01(0.1f, -0.5f, 1.0f), 0.0f);
    EXPECT_FALSE(EngineMath::IsFinite(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(EngineMath::IsFinite(std::nan("")));
    EXPECT_TRUE(EngineMath::IsFinite(std::numeric_limits<double>::max()));
    EXPECT_TRUE(EngineMath::IsFinite(std::numeric_limits<float>::denorm_min()));
    uint32_t x = 1;
    EngineMath::SimpleRand(x);
    EXPECT_EQ(x, 270369u); // 1 ^ 1<<13 = 8193; >>17 adds nothing; 8193 ^ 8193<<5
    // 0.5 · 4294967295 is 2147483647.5, and the fraction is dropped. Not-a-number maps to 0.
    EXPECT_EQ(EngineMath::GetSimpleRandRaw(0.5), 2147483647u);
    EXPECT_EQ(EngineMath::GetSimpleRandRaw(1.0), 4294967295u);
    EXPECT_EQ(EngineMath::GetSimpleRandRaw(std::nan("")), 0u);
    // Shifting and xoring zero yields zero again, so a zero seed would repeat forever; it is
    // replaced with 1.
    EXPECT_EQ(EngineMath::ValidateSeed(0), 1u);
    EXPECT_EQ(EngineMath::ValidateSeed(42), 42u);
}
