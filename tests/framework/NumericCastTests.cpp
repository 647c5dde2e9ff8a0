/*
 * Pins down the edges of converting a double to an integer type. Saturating conversions clamp to
 * the target's range and turn NaN into 0, while checked ones return an empty optional.
 */
#include "NumericCast.h"

#include <gtest/gtest.h>

using namespace Framework;

TEST(NumericCast, SaturatingCastHandlesEveryNonFiniteAndRangeCase)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SaturatingCast<int32_t>(std::nan("")), 0);
    EXPECT_EQ(SaturatingCast<int32_t>(inf), INT32_MAX);
    EXPECT_EQ(SaturatingCast<int32_t>(-inf), INT32_MIN);
    EXPECT_EQ(SaturatingCast<int32_t>(2147483647.9), INT32_MAX);
    EXPECT_EQ(SaturatingCast<int32_t>(2147483648.0), INT32_MAX);
    EXPECT_EQ(SaturatingCast<int32_t>(-2147483648.9), INT32_MIN);
    EXPECT_EQ(SaturatingCast<int32_t>(-1.9), -1);
    EXPECT_EQ(SaturatingCast<uint8_t>(-3.0), 0);
    EXPECT_EQ(SaturatingCast<uint8_t>(300.0), 255);
    // 9.3e18 is just above the int64_t maximum of about 9.22e18 and clamps; 1.8e19 is still below
    // the uint64_t maximum and must come through exactly.
    EXPECT_EQ(SaturatingCast<int64_t>(9.3e18), INT64_MAX);
    EXPECT_EQ(SaturatingCast<uint64_t>(1.8e19), 18000000000000000000ull);
}

TEST(NumericCast, CheckedCastRefusesWhatDoesNotFit)
{
    // The fraction is dropped before the range is judged, so this value becomes -2147483648 and
    // fits.
    EXPECT_EQ(CheckedCast<int32_t>(-2147483648.5), INT32_MIN);
    EXPECT_FALSE(CheckedCast<int32_t>(2147483648.0).has_value());
    EXPECT_FALSE(CheckedCast<int32_t>(std::nan("")).has_value());
    EXPECT_FALSE(CheckedCast<uint8_t>(256.0).has_value());
    EXPECT_EQ(CheckedCast<uint8_t>(255.99), 255);
}

TEST(NumericCast, RoundHalfEvenAndFloor)
{
    EXPECT_EQ(CheckedRoundHalfEven<int32_t>(2.5), 2);
    EXPECT_EQ(CheckedRoundHalfEven<int32_t>(3.5), 4);
    EXPECT_EQ(CheckedRoundHalfEven<int32_t>(-2.5), -2);
    // The tie goes to the even neighbour, 256, which no longer fits in eight bits.
    EXPECT_FALSE(CheckedRoundHalfEven<uint8_t>(255.5).has_value());
    EXPECT_EQ(SaturatingFloor<int32_t>(-0.5), -1);
    EXPECT_EQ(SaturatingFloor<int32_t>(std::nan("")), 0);
}
