/*
 * Checks that a double cast to an unsigned type loses its fraction and then wraps modulo the
 * type's range, with NaN and the infinities giving 0.
 */
#include "NumericCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Framework;

TEST(NumericCast, WrappingCastWrapsLikeTwosComplementAtAnyMagnitude)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        unsigned expected;
    };
    // For example, -1.5 truncates to -1, which wraps to 256 - 1 = 255.
    const Case cases[] = {
        {0.0, 0}, {255.9, 255}, {256.0, 0}, {-0.9, 0}, {-1.0, 255}, {-1.5, 255}, {-256.0, 0},
        {1099511627840.0, 64},   // 2^40 + 64: far beyond any 32-bit conversion
        {-1099511627840.0, 192}, // -(2^40 + 64)
        {std::nan(""), 0}, {inf, 0}, {-inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrappingCast<uint8_t>(c.value), c.expected) << c.value;
    EXPECT_EQ(WrappingCast<uint32_t>(-1.0), 4294967295u);
    EXPECT_EQ(WrappingCast<uint32_t>(4294967296.0 + 7.0), 7u);
    // -65537 + 2 * 65536 = 65535.
    EXPECT_EQ(WrappingCast<uint16_t>(-65537.0), 65535u);
}
