/*
 * Pins the results of the engine's planar geometry functions with small hand-checkable inputs:
 * turns and containment, triangulation, segment and circle contacts, curves, ropes and aiming.
 * Each test calls the static EngineMath functions directly and compares both the return value and
 * the output arguments, including what those hold after a miss. Output variables are reused from
 * call to call within a test, so an assertion on one belongs to the call just above it. Exact
 * comparison is used where the floats come out exactly, and a tolerance where square roots or
 * decimal fractions round.
 */
#include "engine/errors/ArithmeticException.h"
#include "engine/math/EngineMath.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Zividuz::Engine;
using Framework::Vector2;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// Compares each component with an absolute tolerance, so the default 1e-5 suits coordinates of
// small size and would be too strict for large ones. A failure is reported at the lines in here,
// not at the caller's.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// Collects what Out writes while it is attached. Each view is copied into a string of its own, so
// the lines can still be read after the call that produced them has returned.
struct ErrorLines : IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

// A square whose turns are negative when listed in this order.
const std::vector<Vector2> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

} // namespace

TEST(EngineMathGeometry, WindingSkipsTheTurnAtVertexZero)
{
    // The sign is that of the cross product of the two edges: (0, 1) then (1, 0) gives 0·0 - 1·1 =
    // -1. The same points in reverse order give 1, and collinear points give 0.
    EXPECT_EQ(EngineMath::GetWinding({0, 0}, {0, 1}, {1, 1}), -1);
    EXPECT_EQ(EngineMath::GetWinding({1, 1}, {0, 1}, {0, 0}), 1);
    EXPECT_EQ(EngineMath::GetWinding({0, 0}, {1, 1}, {2, 2}), 0);
    EXPECT_EQ(EngineMath::ComputePolyWinding(square), -3); // four negative turns, three counted
    EXPECT_EQ(EngineMath::ComputePolyWinding(std::vector<Vector2>{}), 0);
    // With the third point at the origin this is 1·1 - 0·0 = 1.
    EXPECT_EQ(EngineMath::Sign({1, 0}, {0, 1}, {0, 0}), 1.0f);

    std::vector<Vector2> polygon = square;
    // The sum of turns is -3 here, so its sign already agrees with the -1 asked for and the order
    // must stay untouched.
    EngineMath::EnsureConvexWinding(polygon, -1);
    EXPECT_EQ(polygon, square);
    // A disagreeing sign reverses the whole list, so the vertex that was first ends up last.
    // Indices taken before the call no longer fit afterwards.
    EngineMath::EnsureConvexWinding(polygon, 1);
    EXPECT_EQ(polygon, (std::vector<Vector2>{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    std::vector<Vector2> two = {{0, 0}, {1, 0}};
    // Two points make no turn, so there is no winding to correct and the list is left as it is.
    EngineMath::EnsureConvexWinding(two, 1);
    EXPECT_EQ(two, (std::vector<Vector2>{{0, 0}, {1, 0}}));
}

TEST(EngineMathGeometry, TrianglesAndPointsInPolygons)
{
    // Only the strict inside counts, and only for corners listed with negative turns. The two
    // cases that follow break one of these conditions each.
    EXPECT_TRUE(EngineMath::InTriangle({0, 0}, {0, 1}, {1, 1}, {0.25f, 0.5f}));
    EXPECT_FALSE(EngineMath::InTriangle({0, 0}, {0, 1}, {1, 1}, {0, 0.5f})); // on an edge
    EXPECT_FALSE(EngineMath::InTriangle({1, 1}, {0, 1}, {0, 0}, {0.25f, 0.5f})); // the other turn
    // The one vertex of the square left over, (1, 0), lies outside the triangle of vertices 0, 1
    // and 2.
    EXPECT_FALSE(EngineMath::TestTriangle(0, 1, 2, square));

    const std::vector<Vector2> box = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    EXPECT_TRUE(EngineMath::IsPointInPoly({1, 1}, box));
    EXPECT_FALSE(EngineMath::IsPointInPoly({3, 1}, box));
    // The last argument displaces the polygon: moved by (2, 0) the box covers x 2 to 4, so (3, 1)
    // is now inside.
    EXPECT_TRUE(EngineMath::IsPointInPoly({3, 1}, box, {2, 0}));
    EXPECT_FALSE(EngineMath::IsPointInPoly({1, 1}, std::vector<Vector2>{}));
    // One step of the even-odd rule. The last argument is the inside flag so far, and an edge that
    // crosses the point's height to its right flips it. At y 1 the edge x = 1 is crossed, so false
    // becomes true and true becomes false; at y 3 the flag comes back unchanged.
    EXPECT_TRUE(EngineMath::TestPointInPoly({0, 1}, {1, 0}, {1, 2}, false));
    EXPECT_FALSE(EngineMath::TestPointInPoly({0, 1}, {1, 0}, {1, 2}, true));
    EXPECT_TRUE(EngineMath::TestPointInPoly({0, 3}, {1, 0}, {1, 2}, true)); // edge not spanning the point
}

TEST(EngineMathGeometry, VectorsBetweenVectors)
{
    // The sweep runs from the second argument to the third in the direction of growing angle, here
    // from 0 to 90 degrees. (1, 1) at 45 degrees is within it and (-1, -1) at 225 is not.
    EXPECT_TRUE(EngineMath::IsVectorBetweenVectors({1, 1}, {1, 0}, {0, 1}));
    EXPECT_FALSE(EngineMath::IsVectorBetweenVectors({-1, -1}, {1, 0}, {0, 1}));
    // From (0, 1) to (1, 0) the long way round.
    EXPECT_TRUE(EngineMath::IsVectorBetweenVectors({-1, -1}, {0, 1}, {1, 0}));
    EXPECT_FALSE(EngineMath::IsVectorBetweenVectors({1, 1}, {0, 1}, {1, 0}));
    // The non-reflex form takes the smaller of the two sweeps, so swapping the bounds gives the
    // answers of the 0 to 90 degree case again.
    EXPECT_TRUE(EngineMath::IsVectorBetweenVectorsNonReflex({1, 1}, {0, 1}, {1, 0}));
    EXPECT_FALSE(EngineMath::IsVectorBetweenVectorsNonReflex({-1, -1}, {0, 1}, {1, 0}));
}

TEST(EngineMathGeometry, TriangulationByEarClipping)
{
    ErrorLines console;
    Out::AttachConsoleDisplay(&console);
    // The result holds three indices into the input per triangle, with the clipped ear in the
    // middle: vertex 1 first, then vertex 3. Note the sign: this square has negative turns by
    // GetWinding, yet it is passed with 1.
    EXPECT_EQ(EngineMath::TriangulatePoly(square, 1), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_TRUE(console.lines.empty());
    const std::vector<Vector2> concave = {{0, 0}, {0, 4}, {4, 4}, {3, 2}, {4, 0}};
    // Five points make 5 - 2 = 3 triangles. Vertex 3 at (3, 2) turns the other way from the rest,
    // so it can't be an ear and is never the middle index of a triangle.
    EXPECT_EQ(EngineMath::TriangulatePoly(concave, 1), (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 0, 2, 3}));
    EXPECT_EQ(EngineMath::TriangulatePoly(std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}}, -1), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(EngineMath::TriangulatePoly(std::vector<Vector2>{}, 1).empty());

    const std::vector<Vector2> reversed = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // With the wrong sign no ear is found, so the result is empty and the error line checked at
    // the end is written. An empty input is also empty, but writes nothing.
    EXPECT_TRUE(EngineMath::TriangulatePoly(reversed, 1).empty());
    // With the matching sign the indices run backwards through the list. 3, 2, 1 are the points
    // (0, 0), (0, 1), (1, 1), the same triangle that came first for the square.
    EXPECT_EQ(EngineMath::TriangulatePoly(reversed, -1), (std::vector<int32_t>{3, 2, 1, 1, 0, 3}));
    // The display was attached by address and lives on this stack, so it has to be detached before
    // the test ends. Doing it ahead of the ASSERT matters, because a failed ASSERT returns at
    // once.
    Out::DetachConsoleDisplay(&console);
    // Exactly one line is expected from all the calls above, the one for the mismatched sign.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("ERROR: Polygon can't be triangulated: ensure correct winding."), std::string::npos);
}

TEST(EngineMathGeometry, SegmentIntersectionIsOneSidedUnlessAskedForBoth)
{
    const Segment horizontal({0, 0}, {2, 0}), vertical({1, -1}, {1, 1});
    Vector2 p;
    // The one-sided form hits only when the cross product of the two directions is negative. Here
    // (2, 0) by (0, 2) gives 4, and swapping the arguments gives -4. After a miss the output point
    // is the start of the first segment.
    EXPECT_FALSE(EngineMath::SegmentIntersection(horizontal, vertical, p));
    EXPECT_EQ(p, horizontal.start);
    EXPECT_TRUE(EngineMath::SegmentIntersection(vertical, horizontal, p));
    EXPECT_EQ(p, Vector2(1, 0));
    EXPECT_TRUE(EngineMath::SegmentIntersectionTwoSides(horizontal, vertical, p));
    EXPECT_EQ(p, Vector2(1, 0));
    EXPECT_TRUE(EngineMath::SegmentIntersectionTwoSides(vertical, horizontal, p));
    // A 1 % margin past the end of each segment.
    EXPECT_TRUE(EngineMath::SegmentIntersection(vertical, Segment({0, 1.01f}, {2, 1.01f}), p));
    ExpectNear(p, {1, 1.01f});
    // Along vertical, which is 2 long, y 1.01 is 2.01 / 2 = 1.005 of the way and within the
    // margin, while y 1.03 is 1.015 and past it.
    EXPECT_FALSE(EngineMath::SegmentIntersection(vertical, Segment({0, 1.03f}, {2, 1.03f}), p));
    EXPECT_FALSE(EngineMath::SegmentIntersectionTwoSides(horizontal, Segment({0, 1}, {2, 1}), p)); // parallel

    float k = 0, parallel = 0;
    // The segment's direction decides, as above: running up, it yields a parallel value of -2 and
    // no hit, and running down it is hit.
    EXPECT_FALSE(EngineMath::HalfLineIntersection({0, 0}, {1, 0}, Segment({5, -1}, {5, 1}), k, parallel));
    EXPECT_EQ(parallel, -2.0f);
    EXPECT_TRUE(EngineMath::HalfLineIntersection({0, 0}, {1, 0}, Segment({5, 1}, {5, -1}), k, parallel));
    // k is not a fraction of the segment. The hit (5, 0) is halfway along it, yet k is 1, which is
    // 0.5 scaled by the segment's length of 2.
    EXPECT_EQ(k, 1.0f);
    EXPECT_FALSE(EngineMath::HalfLineIntersection({0, 0}, {1, 0}, Segment({0, 5}, {10, 5}), k, parallel));
    EXPECT_EQ(k, 0.0f);

    float f1 = 0, f2 = 0, a1 = 0, a2 = 0;
    EngineMath::ComputeSegmentIntersectionParams(vertical, horizontal, {0, 2}, {2, 0}, 4.0f, f1, f2, a1, a2);
    // w = (-1, 1): f1 = 1·0 - (-1)·2, f2 = 1·2 - (-1)·0
    EXPECT_EQ(f1, 2.0f);
    EXPECT_EQ(f2, 2.0f);
    // Nothing has been divided by the 4 that was passed in. f1 and f2 of 2 are half of it, the
    // middle of both segments, and the limits are the 1 % margin on the same scale: 4 · -0.01 and
    // 4 · 1.01.
    EXPECT_FLOAT_EQ(a1, -0.04f);
    EXPECT_FLOAT_EQ(a2, 4.04f);
}

TEST(EngineMathGeometry, AxisCrossingsKeepTheirAsymmetry)
{
    const Segment s({0, 0}, {4, 2});
    float x = 0, y = 0;
    // The third argument is the reciprocal of the segment's extent across the axis, here 1 / 2 for
    // the height. At y 1 this gives x = 4 · (1 - 0) · 0.5 = 2, and the vertical form gives y = 2 ·
    // (2 - 0) · 0.25 = 1.
    EXPECT_TRUE(EngineMath::SegmentHorizAxisIntersection(s, 0.0f, 0.5f, x)); // touching counts
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(EngineMath::SegmentVertAxisIntersection(s, 0.0f, 0.25f, y)); // strictly: it does not
    EXPECT_TRUE(EngineMath::SegmentHorizAxisIntersection(s, 1.0f, 0.5f, x));
    EXPECT_EQ(x, 2.0f);
    EXPECT_TRUE(EngineMath::SegmentVertAxisIntersection(s, 2.0f, 0.25f, y));
    EXPECT_EQ(y, 1.0f);
    // The segment only reaches y 2, so the line at 3 is missed.
    EXPECT_FALSE(EngineMath::SegmentHorizAxisIntersection(s, 3.0f, 0.5f, x));
}

TEST(EngineMathGeometry, SegmentEnteringARectangle)
{
    Vector2 point, normal;
    const struct {
        Segment segment;
        Vector2 point, normal;
    } entries[] = {
        {{{-5, 5}, {5, 5}}, {0, 5}, {-1, 0}},
        {{{5, -5}, {5, 5}}, {5, 0}, {0, -1}},
        {{{15, 5}, {5, 5}}, {10, 5}, {1, 0}},
        {{{5, 15}, {5, 5}}, {5, 10}, {0, 1}},
        {{{-10, 5}, {5, 20}}, {0, 15}, {-1, 0}}, // the left edge is tried first: y 15 is outside...
    };
    // Stops at four because the last entry is the miss checked separately below. In the four hits
    // the normal is that of the edge entered, pointing back towards where the segment came from.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(EngineMath::SegmentRectIntersection(entries[i].segment, 0, 0, 10, 10, false, point, normal)) << i;
        EXPECT_EQ(point, entries[i].point) << i;
        EXPECT_EQ(normal, entries[i].normal) << i;
    }
    // ...so a corner-cutting miss reports false with the last candidate.
    EXPECT_FALSE(EngineMath::SegmentRectIntersection(entries[4].segment, 0, 0, 10, 10, false, point, normal));
    // At x 0 the path is 10 of its 15 units along, so y is 5 + 10 = 15. The point is written in
    // spite of the miss, while the normal is zero, so callers must look at the return value first.
    ExpectNear(point, {0, 15});
    EXPECT_EQ(normal, Vector2(0, 0));

    const Segment leaving({5, 5}, {15, 5});
    // Crossing an edge from inside to outside is not an entry. With the flag set, a start inside
    // counts as contact at once: the point is the start and the normal opposes the direction of
    // travel.
    EXPECT_FALSE(EngineMath::SegmentRectIntersection(leaving, 0, 0, 10, 10, false, point, normal));
    EXPECT_TRUE(EngineMath::SegmentRectIntersection(leaving, 0, 0, 10, 10, true, point, normal));
    EXPECT_EQ(point, Vector2(5, 5));
    EXPECT_EQ(normal, Vector2(-1, 0));

    // The slopes are reciprocals of the extents, and the segment is level, so the second one is 1
    // / 0, which is infinity in IEEE arithmetic. The overloads have to cope with it, and the calls
    // below pass it as inf.
    const Vector2 a(-5, 5), b(5, 5), slopes(1.0f / (b.X - a.X), 1.0f / (b.Y - a.Y));
    EXPECT_TRUE(EngineMath::SegmentRectIntersection(a, b, slopes, 0, 0, 10, 10, point));
    EXPECT_EQ(point, Vector2(0, 5));
    EXPECT_TRUE(EngineMath::SegmentFilledRectIntersection({5, 5}, {15, 5}, {0.1f, inf}, 0, 0, 10, 10)); // starts inside
    EXPECT_TRUE(EngineMath::SegmentFilledRectIntersection(a, b, slopes, 0, 0, 10, 10));
    EXPECT_FALSE(EngineMath::SegmentFilledRectIntersection({-5, 20}, {5, 20}, {0.1f, inf}, 0, 0, 10, 10));
}

TEST(EngineMathGeometry, PointsAndCirclesAgainstSegments)
{
    const Segment s({0, 0}, {10, 0});
    Vector2 norm, projection;
    // The distance is signed, negative for this segment on the side of growing y. The norm output
    // is the unit direction along the segment, not a perpendicular.
    EXPECT_EQ(EngineMath::DistanceToLine({3, 4}, s, norm), -4.0f);
    EXPECT_EQ(norm, Vector2(1, 0));
    // The line through (0, 1) along (0, 1) is x = 0, so the point is 3 away.
    EXPECT_EQ(EngineMath::DistanceToLine({3, 4}, {0, 1}, {0, 1}), 3.0f);

    EXPECT_EQ(EngineMath::DistanceToSegment({3, 4}, s, projection), 4.0f);
    EXPECT_EQ(projection, Vector2(3, 0));
    // Beyond an end the nearest point is that end: from (-3, 4) to (0, 0) is 5, from (13, 4) to
    // (10, 0) is 5 as well.
    EXPECT_EQ(EngineMath::DistanceToSegment({-3, 4}, s, projection), 5.0f);
    EXPECT_EQ(projection, Vector2(0, 0));
    EXPECT_EQ(EngineMath::DistanceToSegment({13, 4}, s, projection), 5.0f);
    EXPECT_EQ(projection, Vector2(10, 0));
    // A segment without length has no direction to project on. The result is an infinite distance,
    // with the point itself as projection, so a comparison against a radius fails.
    EXPECT_EQ(EngineMath::DistanceToSegment({3, 4}, Segment({1, 1}, {1, 1}), projection), inf);
    EXPECT_EQ(projection, Vector2(3, 4));

    EXPECT_TRUE(EngineMath::CircleSegmentTest({3, 4}, 4.5f, s));
    EXPECT_FALSE(EngineMath::CircleSegmentTest({3, 4}, 3.9f, s));
    EXPECT_TRUE(EngineMath::CircleSegmentTest({-3, 4}, 5.1f, s));
    EXPECT_FALSE(EngineMath::CircleSegmentTest({-3, 4}, 4.9f, s));
    // No length means no contact, even with the circle centred on the point.
    EXPECT_FALSE(EngineMath::CircleSegmentTest({0, 0}, 1.0f, Segment({0, 0}, {0, 0})));

    // The sign is the reverse of DistanceToLine's, which gave -4 for this point and segment.
    EXPECT_EQ(EngineMath::BeamSegmentDistTest({3, 4}, 1.0f, s), 4.0f);
    EXPECT_EQ(EngineMath::BeamSegmentDistTest({3, -4}, 1.0f, s), -4.0f);
    // The point lies 3 before the start of the segment. A reach of 2 does not get there and yields
    // infinity; 3.5 does and yields the perpendicular distance 4, not the 5 to the end point.
    EXPECT_EQ(EngineMath::BeamSegmentDistTest({-3, 4}, 2.0f, s), inf);
    EXPECT_EQ(EngineMath::BeamSegmentDistTest({-3, 4}, 3.5f, s), 4.0f);

    Vector2 p, n;
    float k = 0;
    EXPECT_TRUE(EngineMath::CircleSegmentIntersection({3, 4}, 5.0f, s, {0, 1}, p, n, k));
    EXPECT_EQ(p, Vector2(3, 0));
    EXPECT_EQ(n, Vector2(0, 1));
    EXPECT_FLOAT_EQ(k, 0.3f);
    EXPECT_FALSE(EngineMath::CircleSegmentIntersection({-3, 4}, 5.0f, s, {0, 1}, p, n, k)); // touches the end exactly
    // All outputs are filled in on this miss too. The point is clamped to the end, the normal runs
    // from it to the centre, (-3, 4) / 5, and k stays unclamped at -3 / 10.
    EXPECT_EQ(p, Vector2(0, 0));
    ExpectNear(n, {-0.6f, 0.8f});
    EXPECT_FLOAT_EQ(k, -0.3f);
}

TEST(EngineMathGeometry, SegmentEnteringACircle)
{
    const Segment s({0, 0}, {10, 0});
    const float root5 = std::sqrt(5.0f);
    Vector2 p, n;
    EXPECT_TRUE(EngineMath::SegmentCircleIntersection(s, {1, 0}, {5, 2}, 3.0f, false, p, n));
    // The line passes 2 from the centre, so half the chord is √(9 - 4) = √5 and the entry is at 5
    // - √5, about 2.76. The normal is the entry minus the centre, divided by the radius 3.
    ExpectNear(p, {5 - root5, 0});
    ExpectNear(n, {-root5 / 3, -2.0f / 3});
    EXPECT_FALSE(EngineMath::SegmentCircleIntersection(s, {1, 0}, {5, 4}, 3.0f, false, p, n));
    EXPECT_EQ(p, Vector2(0, 0));
    // This segment stops at x 1, short of the entry at about 2.76.
    EXPECT_FALSE(EngineMath::SegmentCircleIntersection(Segment({0, 0}, {1, 0}), {1, 0}, {5, 2}, 3.0f, false, p, n));
    EXPECT_FALSE(EngineMath::SegmentCircleIntersection(Segment({5, 2}, {5, 2}), {1, 0}, {5, 2}, 3.0f, false, p, n));
    // The start is 1 from the centre and so inside. With the flag set it is itself the contact
    // point.
    EXPECT_TRUE(EngineMath::SegmentCircleIntersection(Segment({5, 1}, {9, 1}), {1, 0}, {5, 2}, 3.0f, true, p, n));
    EXPECT_EQ(p, Vector2(5, 1));
    EXPECT_EQ(n, Vector2(0, 1));
}

TEST(EngineMathGeometry, MovingCircleAgainstASegmentFromOneSide)
{
    const Segment wall({0, 0}, {10, 0});
    Vector2 point, normal;
    float factor2 = 0;
    // The point is the circle's centre at first contact, 1 short of the wall, not the spot
    // touched. factor2 is the place along the wall, 5 / 10.
    EXPECT_TRUE(EngineMath::CircleToSegmentCast(1.0f, Segment({5, -5}, {5, 5}), wall, point, normal, factor2));
    EXPECT_EQ(point, Vector2(5, -1));
    EXPECT_EQ(normal, Vector2(0, -1));
    EXPECT_EQ(factor2, 0.5f);
    // The same path the other way is not tested at all.
    EXPECT_FALSE(EngineMath::CircleToSegmentCast(1.0f, Segment({5, 5}, {5, -5}), wall, point, normal, factor2));
    EXPECT_EQ(factor2, 0.0f);
    // Past the end: the circle touches the end point.
    EXPECT_TRUE(EngineMath::CircleToSegmentCast(3.0f, Segment({12, -5}, {12, 5}), wall, point, normal, factor2));
    const float root5 = std::sqrt(5.0f);
    // The centre is 3 from the end (10, 0) when y² = 9 - 2², so y is -√5, and the normal is (2,
    // -√5) / 3. factor2 is 12 / 10, so it can pass 1.
    ExpectNear(point, {12, -root5});
    ExpectNear(normal, {2.0f / 3, -root5 / 3});
    EXPECT_FLOAT_EQ(factor2, 1.2f);
    EXPECT_FALSE(EngineMath::CircleToSegmentCast(1.0f, Segment({20, -5}, {20, 5}), wall, point, normal, factor2));
    // A path that ends before it reaches the wall, one that ends before it reaches the end
    // point, and one that would meet the end point from behind the wall: no contact.
    EXPECT_FALSE(EngineMath::CircleToSegmentCast(1.0f, Segment({5, -5}, {5, -3}), wall, point, normal, factor2));
    // factor2 is filled in although the path stops at y -3, before contact at -1, so it can't
    // serve as a sign of a hit.
    EXPECT_EQ(factor2, 0.5f);
    EXPECT_FALSE(EngineMath::CircleToSegmentCast(3.0f, Segment({12, -5}, {12, -4}), wall, point, normal, factor2));
    // The centre crosses y 0 near x 11.67, still more than 1 from the end point, so contact would
    // come only behind the wall.
    EXPECT_FALSE(EngineMath::CircleToSegmentCast(1.0f, Segment({13, -0.2f}, {5, 1}), wall, point, normal, factor2));
    // ...while the same approaches carried on far enough, or from the front, touch.
    EXPECT_TRUE(EngineMath::CircleToSegmentCast(1.0f, Segment({5, -5}, {5, -1}), wall, point, normal, factor2));
    EXPECT_TRUE(EngineMath::CircleToSegmentCast(3.0f, Segment({12, -5}, {12, -2}), wall, point, normal, factor2));
    EXPECT_TRUE(EngineMath::CircleToSegmentCast(1.0f, Segment({12, -1}, {4, 3}), wall, point, normal, factor2));
    ExpectNear(normal, {0.894427f, -0.447214f});

    float t = 0;
    // Centres 5 apart less the radii 1 + 1 leave a gap of 3, closed at speed 10 in 0.3. Moving
    // away, |5 + 10t| = 2 has the roots -0.3 and -0.7, and the earlier one is returned.
    EXPECT_TRUE(EngineMath::CircleSweepCollision({0, 0}, {5, 0}, {10, 0}, {0, 0}, 1.0f, 1.0f, t));
    EXPECT_FLOAT_EQ(t, 0.3f);
    EXPECT_TRUE(EngineMath::CircleSweepCollision({0, 0}, {5, 0}, {-10, 0}, {0, 0}, 1.0f, 1.0f, t));
    EXPECT_FLOAT_EQ(t, -0.7f); // not limited to [0, 1]
    EXPECT_FALSE(EngineMath::CircleSweepCollision({0, 0}, {5, 3}, {10, 0}, {0, 0}, 1.0f, 1.0f, t));
    EXPECT_EQ(t, inf);
    // Equal velocities never change the distance, so the answer is false even though these circles
    // already overlap.
    EXPECT_FALSE(EngineMath::CircleSweepCollision({0, 0}, {1, 0}, {3, 3}, {3, 3}, 1.0f, 1.0f, t)); // no relative motion
}

TEST(EngineMathGeometry, ShapesAndCurves)
{
    // Expresses the second vector in a frame whose x axis is the first: (1, 0) seen from (0, 1) is
    // turned back a quarter, and with (1, 0) as the axis nothing changes.
    EXPECT_EQ(EngineMath::GetRelativeNormal({0, 1}, {1, 0}), Vector2(0, -1));
    EXPECT_EQ(EngineMath::GetRelativeNormal({1, 0}, {3, 4}), Vector2(3, 4));
    // Dividing by the larger magnitude moves the vector onto the edge of the unit square: 0.6 /
    // 0.8 = 0.75.
    EXPECT_EQ(EngineMath::MakeSquare({0.8f, 0.6f}), Vector2(1, 0.75f));
    EXPECT_EQ(EngineMath::MakeSquare({-0.6f, 0.8f}), Vector2(-0.75f, 1));
    EXPECT_EQ(EngineMath::MakeSquare({0.5f, -0.5f}), Vector2(1, -1));

    Vector2 a, b, c, d;
    EngineMath::ComputeQuadRotation({10, 10}, {0.5f, 0.5f}, {1, 0}, {4, 2}, a, b, c, d);
    EXPECT_EQ((std::vector<Vector2>{a, b, c, d}), (std::vector<Vector2>{{8, 9}, {12, 9}, {12, 11}, {8, 11}}));
    EngineMath::ComputeQuadRotation({10, 10}, {0.5f, 0.5f}, {0, 1}, {4, 2}, a, b, c, d);
    // The corner (-2, -1) from the pivot turns to (1, -2), which puts the first corner at (11, 8).
    // The corner order turns with the quad.
    EXPECT_EQ((std::vector<Vector2>{a, b, c, d}), (std::vector<Vector2>{{11, 8}, {11, 12}, {9, 12}, {9, 8}}));
    EngineMath::ComputeQuadRotation({0, 0}, {0, 1}, {1, 0}, {4, 2}, a, b, c, d); // pivot at the bottom-left
    EXPECT_EQ((std::vector<Vector2>{a, b, c, d}), (std::vector<Vector2>{{0, -2}, {4, -2}, {4, 0}, {0, 0}}));

    EXPECT_EQ(EngineMath::QuadraticBezierCurve({0, 0}, {1, 2}, {2, 0}, 0.5f), Vector2(1, 1));
    EXPECT_EQ(EngineMath::QuadraticBezierCurve({0, 0}, {1, 2}, {2, 0}, 0.0f), Vector2(0, 0));
    EXPECT_EQ(EngineMath::QuadraticBezierCurve({0, 0}, {1, 2}, {2, 0}, 1.0f), Vector2(2, 0));
    // (1-t)³a + 3(1-t)²t b + 3(1-t)t² c + t³d at t = 0.5 and 0.25
    EXPECT_EQ(EngineMath::CubicBezierCurve({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.5f), Vector2(0.5f, 0.75f));
    ExpectNear(EngineMath::CubicBezierCurve({0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.25f), {0.15625f, 0.5625f});
}

TEST(EngineMathGeometry, HangingRope)
{
    const auto two = EngineMath::ApproximateCatenary({0, 0}, {10, 0}, 20.0f, 10, 16, 0.01f);
    EXPECT_EQ(two, (std::vector<Vector2>{{0, 0}, {10, 0}})); // 20 / 16 links, at least 2 points

    std::vector<Vector2> points(3);
    // The span's size sets the number of samples, and the return value is the length of the
    // resulting polyline: two links of (2, ±1), each √5 long.
    EXPECT_FLOAT_EQ(EngineMath::ApproximateCatenaryCore({0, 0}, {4, 0}, points, 0.0f, 4.0f), 2 * std::sqrt(5.0f));
    EXPECT_EQ(points, (std::vector<Vector2>{{0, 0}, {2, 1}, {4, 0}})); // sag / 4 below the chord's middle

    const auto rope = EngineMath::ApproximateCatenary({0, 0}, {10, 0}, 12.0f, 100, 2, 0.01f);
    // 12 / 2 gives six points. The ASSERT guards the front, back and index accesses below.
    ASSERT_EQ(rope.size(), 6u);
    EXPECT_EQ(rope.front(), Vector2(0, 0));
    EXPECT_EQ(rope.back(), Vector2(10, 0));
    float length = 0;
    for (size_t i = 1; i < rope.size(); ++i)
        length += (rope[i] - rope[i - 1]).Length();
    // The tolerance is the one passed as the last argument above.
    EXPECT_NEAR(length, 12.0f, 0.01f);
    EXPECT_GT(rope[2].Y, 0.0f); // hangs downward
    // The link length divides the rope length, so zero throws.
    EXPECT_THROW(EngineMath::ApproximateCatenary({0, 0}, {1, 0}, 5.0f, 3, 0, 0.01f), DivideByZeroException);
}

TEST(EngineMathGeometry, AimingAtAMovingTarget)
{
    Vector2 velocity;
    float time = 0;
    EXPECT_TRUE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {0, 0}, velocity, time));
    EXPECT_EQ(time, 10.0f);
    EXPECT_EQ(velocity, Vector2(10, 0));
    EXPECT_TRUE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {0, 6}, velocity, time));
    // The shot spends 6 of its speed 10 matching the target sideways, which leaves 8 to close 100:
    // 12.5.
    EXPECT_FLOAT_EQ(time, 12.5f); // meets it at (100, 75), 125 away
    ExpectNear(velocity, {8, 6});
    // Unreachable: the target runs away faster.
    EXPECT_FALSE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {20, 0}, velocity, time));
    // A failure clears the velocity and sets the time to infinity, so values from an earlier hit
    // do not linger.
    EXPECT_EQ(velocity, Vector2(0, 0));
    EXPECT_EQ(time, inf);

    // A target exactly as fast as the projectile: only one that closes in can be hit.
    EXPECT_TRUE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {-10, 0}, velocity, time));
    // Head-on, the gap of 100 closes at 10 + 10.
    EXPECT_EQ(time, 5.0f);
    EXPECT_EQ(velocity, Vector2(10, 0));
    EXPECT_TRUE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {-6, 8}, velocity, time));
    EXPECT_FLOAT_EQ(time, 100.0f / 12.0f); // |D|² / -b = 10000 / 1200
    EXPECT_NEAR(velocity.Length(), 10.0f, 1e-4f);
    EXPECT_FALSE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {10, 0}, velocity, time));
    EXPECT_FALSE(EngineMath::AimProjectileAtMovingTarget(10, {0, 0}, {100, 0}, {0, 10}, velocity, time));
    EXPECT_EQ(time, inf);
}

TEST(EngineMathGeometry, AimingAtATargetAboutAsFastAsTheProjectileHits)
{
    // With equal speeds a = |v|² - s² is float noise (-1.19e-7 in the first case), not 0.
    struct Case {
        Vector2 target;
        Vector2 velocity;
        // Multiplied with the target's own speed to get the projectile's, which lands it equal,
        // just above or just below.
        float speedScale;
    };
    const Case cases[] = {
        {{400, 60}, {-1.0137f, 0.5071f}, 1.0f},
        {{400, 60}, {-1.0137f, 0.5071f}, 1.0000001f},
        {{400, 60}, {-1.0137f, 0.5071f}, 0.9999999f},
        {{-250, 310}, {0.7f, -0.9f}, 1.0f},
        {{-250, 310}, {0.7f, -0.9f}, 1.000001f},
        {{30, -500}, {0.013f, 3.1f}, 1.0f},
        {{1000, 1}, {-2.5f, 0.0001f}, 0.999999f},
    };
    for (const Case& c : cases) {
        const float speed = c.velocity.Length() * c.speedScale;
        SCOPED_TRACE(testing::Message() << c.target.X << "," << c.target.Y << " speed " << speed);
        Vector2 velocity;
        float time = 0;
        ASSERT_TRUE(EngineMath::AimProjectileAtMovingTarget(speed, {0, 0}, c.target, c.velocity, velocity, time));
        EXPECT_NEAR(velocity.Length(), speed, speed * 1e-5f);
        // Where the shot is at that time is where the target is.
        const double missX = double(velocity.X) * time - (double(c.target.X) + double(c.velocity.X) * time);
        const double missY = double(velocity.Y) * time - (double(c.target.Y) + double(c.velocity.Y) * time);
        EXPECT_LT(std::hypot(missX, missY), 0.05);
    }
    Vector2 velocity;
    float time = 0;
    ASSERT_TRUE(EngineMath::AimProjectileAtMovingTarget(Vector2(-1.0137f, 0.5071f).Length(), {0, 0}, {400, 60},
                                                        {-1.0137f, 0.5071f}, velocity, time));
    // |D|² / (-2 D·v) = 163600 / 750.108, about 218.1.
    EXPECT_NEAR(time, 218.1f, 0.05f);
    // The target on the shooter: hit at once.
    EXPECT_TRUE(EngineMath::AimProjectileAtMovingTarget(10, {3, 4}, {3, 4}, {1, 0}, velocity, time));
    EXPECT_EQ(time, 0.0f);
}

TEST(EngineMathGeometry, ThrowAngleWorksOnBothSides)
{
    float angle = 1;
    // The longest throw: 45 degrees, on the side that always worked...
    EXPECT_TRUE(EngineMath::GetThrowAngle({10, 0}, 10, 10, angle));
    // With speed and gravity both 10, the level range is 10² / 10 = 10, so this target is just
    // reachable and only 45 degrees works. On the positive side half a turn is added to the angle.
    EXPECT_FLOAT_EQ(angle, 0.7853982f + 3.1415927f);
    // ...and mirrored on the other side.
    EXPECT_TRUE(EngineMath::GetThrowAngle({-10, 0}, 10, 10, angle));
    EXPECT_FLOAT_EQ(angle, -0.7853982f);
    EXPECT_FALSE(EngineMath::GetThrowAngle({0, 5}, 10, 10, angle)); // straight above: no horizontal offset
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FALSE(EngineMath::GetThrowAngle({100, 0}, 10, 10, angle)); // out of reach
}
