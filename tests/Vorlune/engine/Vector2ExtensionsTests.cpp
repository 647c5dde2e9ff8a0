/*
 * Checks plain functions on vectors, rectangles and segments, chiefly where they meet edge cases:
 * no usable length, halves and negative numbers, rectangles that only touch, and segments compared
 * end for end. The expected values are compared with exact equality, so the inputs are chosen to
 * have results that can be matched that way.
 */
#include "engine/math/RectangleExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/math/Vector3Extensions.h"
#include "engine/math/VorluneVector2Extensions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Zividuz::Engine;
using Framework::Rectangle;
using Framework::Vector2;
using Framework::Vector3;

TEST(Vector2Extensions, CrossComplexMulAndClamp)
{
    EXPECT_EQ(Vector2Extensions::Cross(Vector2(1, 0), Vector2(0, 1)), 1.0f);
    // 2 * 5 - 3 * 4 = -2; swapping the two vectors would flip the sign.
    EXPECT_EQ(Vector2Extensions::Cross(Vector2(2, 3), Vector2(4, 5)), -2.0f);
    // (1 + 2i)(3 + 4i) = -5 + 10i
    EXPECT_EQ(Vector2Extensions::ComplexMul(Vector2(1, 2), Vector2(3, 4)), Vector2(-5, 10));
    EXPECT_EQ(Vector2Extensions::ComplexMul(Vector2(0, 1), Vector2(1, 0)), Vector2(0, 1)); // a quarter turn
    // The length is 5, so a limit of 2.5 halves both parts and keeps the direction. Lengths up to
    // and including the limit pass unchanged.
    EXPECT_EQ(Vector2Extensions::Clamp(Vector2(3, 4), 2.5f), Vector2(1.5f, 2));
    EXPECT_EQ(Vector2Extensions::Clamp(Vector2(3, 4), 10.0f), Vector2(3, 4));
    EXPECT_EQ(Vector2Extensions::Clamp(Vector2(3, 4), 5.0f), Vector2(3, 4));
}

TEST(VorluneVector2Extensions, SafeNormalizeFallsBackToTheXAxis)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(0, 0)), Vector2(1, 0));
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(0, 3)), Vector2(0, 1));
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(-4, 0)), Vector2(-1, 0));
    // A NaN part makes the length NaN as well, so the fallback axis is returned rather than
    // passing the NaN on.
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(std::nanf(""), 1)), Vector2(1, 0));
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(1e-30f, 0)), Vector2(1, 0)); // inverse length overflows
    // Dividing by an infinite length gives no finite unit vector, so even a clear direction such
    // as -x falls back to +x.
    EXPECT_EQ(VorluneVector2Extensions::SafeNormalize(Vector2(-inf, 2)), Vector2(1, 0));
    EXPECT_EQ(Vector3Extensions::SafeNormalize(Vector3(0, 0, 0)), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3Extensions::SafeNormalize(Vector3(0, 0, inf)), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3Extensions::SafeNormalize(Vector3(0, 0, -2)), Vector3(0, 0, -1));
}

TEST(VorluneVector2Extensions, FloorRoundAndQuantize)
{
    // Halves go to the even neighbour: 2.5 to 2, -1.5 to -2 and, below, 3.5 to 4.
    EXPECT_EQ(VorluneVector2Extensions::ReturnRound(Vector2(2.5f, -1.5f)), Vector2(2, -2));
    EXPECT_EQ(VorluneVector2Extensions::ReturnRound(Vector2(3.5f, 0.4f)), Vector2(4, 0));
    EXPECT_EQ(VorluneVector2Extensions::ReturnFloor(Vector2(2.5f, -1.5f)), Vector2(2, -2));
    // Floor goes toward minus infinity, not toward zero, so -0.1 becomes -1.
    EXPECT_EQ(VorluneVector2Extensions::ReturnFloor(Vector2(-0.1f, 0.9f)), Vector2(-1, 0));
    // Steps of 1/4, rounded down: 1.3 * 4 = 5.2 gives 5/4, and -0.3 * 4 = -1.2 gives -2/4.
    // Rounding to the nearest step would give -0.25.
    EXPECT_EQ(VorluneVector2Extensions::Quantize(Vector2(1.3f, -0.3f), 4), Vector2(1.25f, -0.5f));
}

TEST(RectangleExtensions, IntersectionDropsSlivers)
{
    EXPECT_EQ(RectangleExtensions::GetIntersection(Rectangle(0, 0, 10, 10), Rectangle(5, 2, 10, 3)), Rectangle(5, 2, 5, 3));
    // The corner is the larger left and top edge. The right edge at 10 minus the left at 20 would
    // be -10, so the size is held at 0.
    EXPECT_EQ(RectangleExtensions::GetIntersection(Rectangle(0, 0, 10, 10), Rectangle(20, 20, 5, 5)), Rectangle(20, 20, 0, 0));
    // Touching rectangles share an edge: the width is 0 while the height of 5 remains, so a caller
    // must test both sizes for emptiness.
    EXPECT_EQ(RectangleExtensions::GetIntersection(Rectangle(0, 0, 10, 10), Rectangle(10, 0, 5, 5)), Rectangle(10, 0, 0, 5));
}

TEST(Segment, DirectionEqualityAndSimilarity)
{
    const Segment s(Vector2(1, 2), Vector2(4, 6));
    EXPECT_EQ(s.Direction(), Vector2(3, 4));
    EXPECT_TRUE(s.Equals(Segment(Vector2(1, 2), Vector2(4, 6))));
    EXPECT_FALSE(s.Equals(Segment(Vector2(1, 2), Vector2(4, 6.5f))));
    // Similar means the same two ends in reverse order, so a segment is not similar to itself
    // unless both ends coincide, as with the point below.
    EXPECT_FALSE(s.IsSimilar(s));
    EXPECT_TRUE(s.IsSimilar(Segment(Vector2(4, 6), Vector2(1, 2))));
    // The ends are compared without a tolerance; a difference of 0.0001 is enough to fail.
    EXPECT_FALSE(s.IsSimilar(Segment(Vector2(4, 6), Vector2(1, 2.0001f))));
    const Segment point(Vector2(3, 3), Vector2(3, 3));
    EXPECT_TRUE(point.IsSimilar(point));
}
