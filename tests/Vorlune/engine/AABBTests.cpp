/*
 * Pins down the arithmetic of the axis-aligned box and of the position-and-size rectangle. The
 * tests share no state, so they run in any order, and they compare limits mostly through
 * ExpectBox. Several reuse one box, which also shows that Update replaces the old limits while
 * UpdateIteration and UpdateAdd only extend them. The two types part on disjoint input: an AABB
 * intersection stops at size zero, a FloatRect one goes negative.
 */
#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zividuz::Engine;
using Framework::Rectangle;
using Framework::Vector2;

namespace {

// EXPECT_FLOAT_EQ tolerates a few units in the last place, so limits computed from 0.6f, 0.8f or a
// square root need not match bit for bit.
void ExpectBox(const AABB& box, float minX, float minY, float maxX, float maxY)
{
    EXPECT_FLOAT_EQ(box.minX, minX);
    EXPECT_FLOAT_EQ(box.minY, minY);
    EXPECT_FLOAT_EQ(box.maxX, maxX);
    EXPECT_FLOAT_EQ(box.maxY, maxY);
}

} // namespace

TEST(AABB, ClearedBoxIsEmptyAndGrowsToTheFirstPoint)
{
    AABB box(1, 2, 3, 4);
    // Clearing turns the limits inside out, so the width is minus infinity and the first point
    // replaces all four.
    box.Clear();
    EXPECT_EQ(box.Width(), -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(box.Contains(Vector2(0, 0)));
    box.UpdateIteration(5, -2);
    ExpectBox(box, 5, -2, 5, -2);
    box.UpdateIteration(3, 1);
    ExpectBox(box, 3, -2, 5, 1);
    // Only minY (-5) and maxX (6) lie outside the box so far; minX 3 and maxY 1 stay.
    box.UpdateAdd(AABB(4, -5, 6, 0));
    ExpectBox(box, 3, -5, 6, 1);
}

TEST(AABB, UpdateFromCirclesCentresAndRectangles)
{
    AABB box;
    box.Update(Vector2(10, 20), 3.0f);
    ExpectBox(box, 7, 17, 13, 23);
    // The two numbers are the full width and height, not half sizes: 10 ± 2 and 20 ± 1.
    box.Update(Vector2(10, 20), 4.0f, 2.0f);
    ExpectBox(box, 8, 19, 12, 21);
    box.Update(Rectangle(1, 2, 30, 40));
    ExpectBox(box, 1, 2, 31, 42);
    box.Update(FloatRect(1.5f, 2, 3, 4));
    ExpectBox(box, 1.5f, 2, 4.5f, 6);
    // Every side moves outward by 0.5, so the width grows by 1, from 3 to 4.
    box.Extend(0.5f);
    ExpectBox(box, 1, 1.5f, 5, 6.5f);
    box.MoveHorizontally(2);
    box.MoveVertically(-1);
    ExpectBox(box, 3, 0.5f, 7, 5.5f);
    // The operators return shifted copies, so this line and the next both start from (3, 0.5, 7,
    // 5.5).
    ExpectBox(box + Vector2(1, 1), 4, 1.5f, 8, 6.5f);
    ExpectBox(box - Vector2(1, 1), 2, -0.5f, 6, 4.5f);
}

TEST(AABB, BoxOfACircularSector)
{
    const Vector2 pos(10, 20);
    struct Case {
        Vector2 start, end;
        float minX, minY, maxX, maxY;
    } cases[] = {
        // Half turns (cross 0) through +x and through -x.
        {{0, -1}, {0, 1}, 10, 18, 12, 22},
        {{0, 1}, {0, -1}, 8, 18, 10, 22},
        // A narrow arc across +x reaches the right extreme only.
        {{0.6f, -0.8f}, {0.6f, 0.8f}, 10, 18.4f, 12, 21.6f},
        // Its complement, the long way round, reaches the other three.
        {{0.6f, 0.8f}, {0.6f, -0.8f}, 8, 18, 11.2f, 22},
        // A quarter between two axes needs no extreme.
        {{1, 0}, {0, 1}, 10, 20, 12, 22},
    };
    for (const Case& c : cases) {
        AABB box;
        // The sector's centre counts as well as its arc: the narrow arc ends at x = 10 + 2 · 0.6 =
        // 11.2, yet its minX is 10.
        box.Update(pos, 2.0f, c.start, c.end);
        ExpectBox(box, c.minX, c.minY, c.maxX, c.maxY);
    }
}

TEST(AABB, BoxOfARotatedRectangle)
{
    const FloatRect rect(10, 10, 4, 2);
    AABB box;
    box.Update(rect, Vector2(1, 0));
    ExpectBox(box, 8, 9, 12, 11); // centred on the position
    box.Update(rect, Vector2(0, 1));
    ExpectBox(box, 9, 8, 11, 12);
    // Turned a quarter about its top-left corner: the centre (12, 11) moves to (9, 12).
    box.Update(rect, Vector2(0, 1), Vector2(0, 0), false);
    ExpectBox(box, 8, 10, 10, 14);
    // The box is centred on the given point, not on the rectangle's (10, 10), with the turned half
    // sizes 1 and 2.
    box.Update(rect, Vector2(0, 1), Vector2(100, 50), true);
    ExpectBox(box, 99, 48, 101, 52);
    const float h = std::sqrt(0.5f);
    // At 45 degrees each half extent is 1 · h + 1 · h, about 1.414.
    box.Update(FloatRect(0, 0, 2, 2), Vector2(h, h));
    ExpectBox(box, -2 * h, -2 * h, 2 * h, 2 * h);
}

TEST(AABB, OverlapAndContainmentIncludeTheEdges)
{
    const AABB box(0, 0, 10, 10);
    EXPECT_TRUE(box.Overlaps(AABB(10, 0, 20, 10)));
    EXPECT_FALSE(box.Overlaps(AABB(10.01f, 0, 20, 10)));
    EXPECT_TRUE(box.Overlaps(FloatRect(-5, 10, 5, 5)));
    EXPECT_FALSE(box.Overlaps(FloatRect(-5, 10.5f, 5, 5)));
    EXPECT_TRUE(box.Overlaps(Rectangle(-3, -3, 3, 3)));
    // The rectangle covers the box's whole height but ends at x = -1; both axes must meet.
    EXPECT_FALSE(box.Overlaps(Rectangle(-3, -3, 2, 20)));
    EXPECT_TRUE(box.Contains(Vector2(10, 0)));
    EXPECT_FALSE(box.Contains(Vector2(10.5f, 0)));
    // The margin widens each side by 1, so y = -1 lies just on the edge.
    EXPECT_TRUE(box.Contains(Vector2(10.5f, -1), 1.0f));
}

TEST(AABB, ClipVectorPullsThePointInside)
{
    const AABB box(0, 0, 10, 4);
    // A margin of 1 leaves 1 to 9 across and 1 to 3 down.
    EXPECT_EQ(box.ClipVector(Vector2(-5, 2), 1.0f), Vector2(1, 2));
    EXPECT_EQ(box.ClipVector(Vector2(15, 9), 1.0f), Vector2(9, 3));
    EXPECT_EQ(box.ClipVector(Vector2(5, 2), 1.0f), Vector2(5, 2));
    // Narrower than twice the margin: the upper limit wins.
    EXPECT_EQ(box.ClipVector(Vector2(5, 0), 3.0f), Vector2(5, 1));
}

TEST(AABB, IntersectionNeverHasANegativeSize)
{
    const AABB a(0, 0, 10, 10);
    const AABB overlap = a.GetIntersection(AABB(5, -5, 15, 5));
    ExpectBox(overlap, 5, 0, 10, 5);
    const AABB disjoint = a.GetIntersection(AABB(20, 20, 30, 30));
    EXPECT_EQ(disjoint.Width(), 0.0f);
    EXPECT_EQ(disjoint.Height(), 0.0f);

    const AABB f(0.5f, 0.5f, 10.7f, 10.2f);
    EXPECT_EQ(f.GetIntersection(Rectangle(5, -5, 10, 10)), Rectangle(5, 0, 5, 4)); // (5, 0.5, 5.7, 4.5) truncated
    // With nothing shared, the corner is the larger of the two minima and the size is zero.
    EXPECT_EQ(f.GetIntersection(Rectangle(20, 20, 5, 5)), Rectangle(20, 20, 0, 0));
}

TEST(AABB, EqualityAndVectorForm)
{
    EXPECT_TRUE(AABB(1, 2, 3, 4).Equals(AABB(1, 2, 3, 4)));
    EXPECT_FALSE(AABB(1, 2, 3, 4).Equals(AABB(1, 2, 3, 5)));
    // NaN is unequal to itself, so a box holding one doesn't equal even its twin.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(AABB(nan, 2, 3, 4).Equals(AABB(nan, 2, 3, 4)));
    const auto v = AABB(1, 2, 3, 4).ToVector4();
    // Each component lands in its own decimal digit, so swapped components would change the sum.
    EXPECT_EQ(v.X + v.Y * 10 + v.Z * 100 + v.W * 1000, 4321.0f);
}

TEST(FloatRect, IntersectionOfDisjointRectanglesIsNegative)
{
    const FloatRect a(0, 0, 10, 10);
    const FloatRect overlap = a.GetIntersection(FloatRect(5, 5, 10, 10));
    EXPECT_EQ(overlap.position, Vector2(5, 5));
    EXPECT_EQ(overlap.size, Vector2(5, 5));
    const FloatRect disjoint = a.GetIntersection(FloatRect(20, 0, 5, 10));
    EXPECT_EQ(disjoint.size.X, -10.0f); // right 10 - left 20
    // The rectangles share only the corner (10, 10), and that is enough.
    EXPECT_TRUE(a.Intersects(FloatRect(10, 10, 1, 1)));
    EXPECT_FALSE(a.Intersects(FloatRect(10.5f, 0, 1, 1)));
}

TEST(FloatRect, ConvertsToAndFromBoxes)
{
    const AABB box = static_cast<AABB>(FloatRect(1, 2, 3, 4));
    // The size becomes a far corner, 1 + 3 and 2 + 4, and the way back subtracts it again.
    ExpectBox(box, 1, 2, 4, 6);
    const FloatRect back(box);
    EXPECT_EQ(back.position, Vector2(1, 2));
    EXPECT_EQ(back.size, Vector2(3, 4));
}
