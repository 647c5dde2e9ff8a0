/*
 * Pins down the exact results of the colour, rectangle and packed-vector types, mostly at their
 * edges. The tests share no state and compare whole values, so a change in rounding, clamping or
 * byte order shows up at once. Note that building a colour from floats rounds, while interpolating
 * and scaling truncate.
 */
#include "Color.h"
#include "PackedVector.h"
#include "Rectangle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace Framework;

TEST(Color, ConstructorsClampAndRound)
{
    EXPECT_EQ(Color(300, -5, 128, 999), Color(255, 0, 128, 255));
    // 0.5 * 255 = 127.5 rounds up to 128; without a fourth argument alpha is full.
    EXPECT_EQ(Color(0.5f, 1.5f, -1.0f), Color(128, 255, 0, 255));
    // NaN becomes 0, and 0.2 * 255 is 51.
    EXPECT_EQ(Color(std::nanf(""), 0.2f, 0.0f, 0.0f), Color(0, 51, 0, 0));
    EXPECT_EQ(Color(Color::White(), 10), Color(255, 255, 255, 10));
    // Red sits in the lowest byte and alpha in the highest: 40, 30, 20, 10 are 0x28, 0x1E, 0x14,
    // 0x0A.
    EXPECT_EQ(Color(10, 20, 30, 40).PackedValue(), 0x281E140Au);
    EXPECT_EQ(Color::FromPacked(0x281E140Au), Color(10, 20, 30, 40));
    // Colour channels are multiplied by alpha: 100 * 51 / 255 = 20.
    EXPECT_EQ(Color::FromNonPremultiplied(255, 100, 0, 51), Color(51, 20, 0, 51));
    const Vector4 v = Color(255, 0, 51, 255).ToVector4();
    EXPECT_EQ(v, Vector4(1, 0, 0.2f, 1));
}

TEST(Color, LerpAndScaleTruncate)
{
    // 127.5 truncates to 127; the amount is clamped to 0..1.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(127, 127, 127, 255));
    // 255 - 0.25 * 255 = 191.25, cut to 191.
    EXPECT_EQ(Color::Lerp(Color::White(), Color::Black(), 0.25f), Color(191, 191, 191, 255));
    EXPECT_EQ(Color::Lerp(Color::White(), Color::Black(), 2.0f), Color::Black());
    EXPECT_EQ(Color::Lerp(Color::White(), Color::Black(), -1.0f), Color::White());
    // A NaN amount counts as 0 and gives the first colour.
    EXPECT_EQ(Color::Lerp(Color(10, 20, 30, 40), Color(20, 20, 20, 20), std::nanf("")), Color(10, 20, 30, 40));
    // Scaling multiplies alpha too.
    EXPECT_EQ(Color::White() * 0.5f, Color(127, 127, 127, 127));
    // Each channel is clamped by itself: 300 and 600 become 255, while 10 becomes 30.
    EXPECT_EQ(Color(100, 10, 0, 200) * 3.0f, Color(255, 30, 0, 255));
    EXPECT_EQ(Color::White() * -1.0f, Color::Transparent());
    EXPECT_EQ(Color::White() * std::numeric_limits<float>::infinity(), Color::White());
}

TEST(Rectangle, EdgesAreHalfOpen)
{
    const Rectangle r{10, 20, 30, 40};
    // 10 + 30 = 40 is the first column outside, so the last integer column inside is 39.
    EXPECT_EQ(r.Right(), 40);
    EXPECT_EQ(r.Bottom(), 60);
    EXPECT_EQ(r.Center(), Point(25, 40));
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(40, 20));
    EXPECT_FALSE(r.Contains(Point(10, 60)));
    EXPECT_TRUE(r.Contains(Vector2(39.9f, 59.9f)));
    EXPECT_FALSE(r.Contains(Vector2(9.9f, 30)));
    EXPECT_TRUE(r.Contains(Rectangle(10, 20, 30, 40)));
    EXPECT_FALSE(r.Contains(Rectangle(11, 20, 30, 40)));
    // Touching is not intersecting.
    EXPECT_FALSE(r.Intersects({40, 20, 5, 5}));
    EXPECT_TRUE(r.Intersects({39, 59, 5, 5}));
    // The left edge is max(10, 35) = 35 and the right one min(40, 135) = 40; vertically 20 to 25
    // remains.
    EXPECT_EQ(Rectangle::Intersect(r, {35, 0, 100, 25}), Rectangle(35, 20, 5, 5));
    // Without overlap the result is the empty rectangle, not one of negative size.
    EXPECT_EQ(Rectangle::Intersect(r, {0, 0, 5, 5}), Rectangle::Empty());
    EXPECT_EQ(Rectangle::Union(r, {0, 0, 5, 5}), Rectangle(0, 0, 40, 60));
    Rectangle grown = r;
    grown.Inflate(2, 3);
    // Every side moves outward, so the width grows by 2 * 2 and the height by 2 * 3.
    EXPECT_EQ(grown, Rectangle(8, 17, 34, 46));
}

TEST(PackedVector, HalfConversionRoundsToNearestEven)
{
    struct Case { float in; uint16_t half; };
    // Near the top, halves are 32 apart, so 65520 lies midway above 65504, the largest finite one,
    // and rounds to infinity, while 65519 still rounds down.
    const Case cases[] = {
        {1.0f, 0x3C00}, {-2.0f, 0xC000}, {0.0f, 0x0000}, {-0.0f, 0x8000},
        {65504.0f, 0x7BFF}, {65519.0f, 0x7BFF}, {65520.0f, 0x7C00}, {1e9f, 0x7C00}, {-1e9f, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},                      // smallest normal
        {std::ldexp(1.0f, -24), 0x0001},                      // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000},                      // tie between 0 and it: even
        {std::ldexp(3.0f, -26), 0x0001},                      // above the tie
        {std::ldexp(3.0f, -25), 0x0002},                      // tie between 1 and 2 ulps: even
        {1.0f + std::ldexp(1.0f, -11), 0x3C00},               // tie: stays on the even 1.0
        {1.0f + std::ldexp(3.0f, -11), 0x3C02},               // tie: up to the even neighbour
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.in), c.half) << c.in;
    // Only NaN-ness is checked, because many bit patterns are NaN.
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(std::nanf("")))));
    // Every finite and infinite half survives the round trip through float.
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        // Skips the NaNs: all exponent bits set and a fraction that is not zero.
        if ((h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << std::hex << h;
    }
}

TEST(PackedVector, ChannelsPackFromTheLowBits)
{
    // The first component takes the low 16 bits: 1 is 0x3C00, -2 is 0xC000, and 65504 is 0x7BFF at
    // the top.
    EXPECT_EQ(HalfVector4(1, -2, 0, 65504).PackedValue, 0x7BFF0000C0003C00ull);
    EXPECT_EQ(HalfVector4(1.5f, 2, 3, 4).ToVector4(), Vector4(1.5f, 2, 3, 4));
    EXPECT_EQ(HalfVector2(1, -2).PackedValue, 0xC0003C00u);
    EXPECT_EQ(HalfVector2(0.25f, 8).ToVector2(), Vector2(0.25f, 8));
    EXPECT_EQ(HalfSingle(5.5f).ToSingle(), 5.5f);
    // Above 1 is kept (half precision: 1000.1 becomes 1000).
    EXPECT_EQ(HalfSingle(1000.1f).ToSingle(), 1000.0f);
}
