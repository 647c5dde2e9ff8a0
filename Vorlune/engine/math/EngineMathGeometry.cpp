// The geometric members of EngineMath: winding, polygons, triangulation, segment, rectangle
// and circle tests, curves, the rope approximation and aiming.
#include "engine/math/EngineMath.h"

#include "engine/errors/ArithmeticException.h"
#include "NumericCast.h"
#include "engine/output/Out.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/math/VorluneVector2Extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Engine {

using Framework::Vector2;

namespace {

constexpr float eps = EngineMath::safeEpsilon;
constexpr float inf = std::numeric_limits<float>::infinity();

float Cross(Vector2 a, Vector2 b) { return Vector2Extensions::Cross(a, b); }
float Dot(Vector2 a, Vector2 b) { return Vector2::Dot(a, b); }
Vector2 SafeNormalize(Vector2 v) { return VorluneVector2Extensions::SafeNormalize(v); }

// -1, 0 or 1; NaN counts as 0.
int32_t SignOf(float v) { return (v > 0.0f) - (v < 0.0f); }

bool InsideInclusive(Vector2 p, float x1, float y1, float x2, float y2)
{
    return x1 <= p.X && p.X <= x2 && y1 <= p.Y && p.Y <= y2;
}

// The rectangle entry tests in their fixed order; edge is 0..3 for left, top, right, bottom.
bool RectEntry(Vector2 a, Vector2 b, Vector2 slopes, float x1, float y1, float x2, float y2, Vector2& point, int& edge)
{
    // The tests look for an entry from outside, so a start inside the rectangle matches none of
    // them. The point is meaningful on true alone, because a candidate that misses its edge stays
    // in it.
    point = Vector2(0, 0);
    // Strict comparisons make b.X - a.X positive here, so the infinite slope of a vertical segment
    // is never multiplied in.
    if (a.X < x1 && x1 < b.X) {
        // slopes holds 1 / (b - a) per axis. From (0, 0) to (4, 2) with x1 = 2, slopes.X is 0.25
        // and the crossing Y is 2 * 2 * 0.25 = 1.
        point = Vector2(x1, a.Y + (b.Y - a.Y) * (x1 - a.X) * slopes.X);
        if (y1 <= point.Y && point.Y <= y2) {
            edge = 0;
            return true;
        }
    }
    if (a.Y < y1 && y1 < b.Y) {
        point = Vector2(a.X + (b.X - a.X) * (y1 - a.Y) * slopes.Y, y1);
        if (x1 <= point.X && point.X <= x2) {
            edge = 1;
            return true;
        }
    }
    if (b.X < x2 && x2 < a.X) {
        point = Vector2(x2, a.Y + (b.Y - a.Y) * (x2 - a.X) * slopes.X);
        if (y1 <= point.Y && point.Y <= y2) {
            edge = 2;
            return true;
        }
    }
    if (b.Y < y2 && y2 < a.Y) {
        point = Vector2(a.X + (b.X - a.X) * (y2 - a.Y) * slopes.Y, y2);
        if (x1 <= point.X && point.X <= x2) {
            edge = 3;
            return true;
        }
    }
    return false;
}

bool SegmentIntersectionCore(const Segment& s1, const Segment& s2, Vector2& p, bool twoSides)
{
    // A caller that ignores the result still gets a defined point, the start of s1.
    p = s1.start;
    const Vector2 d1 = s1.end - s1.start;
    const Vector2 d2 = s2.end - s2.start;
    const Vector2 w = s2.start - s1.start;
    // The crossing lies at alpha / den along s1 and beta / den along s2. Both are compared with
    // bounds scaled by den, so the one division waits until the hit is certain. Near-parallel
    // segments leave before that.
    const float den = Cross(d2, d1);
    if (std::fabs(den) <= eps)
        return false;
    const float u = den * -0.01f;
    // This allows one percent of overshoot at each end: den = 100 accepts -1 to 101. With den =
    // -100 the bounds are 1 and -101, an empty range, which makes the plain test one-sided.
    // Swapping them accepts the other side as well.
    float low = u, high = den - u;
    if (twoSides && den < 0.0f)
        std::swap(low, high);
    const float beta = Cross(d1, w);
    if (beta < low || beta > high)
        return false;
    const float alpha = Cross(d2, w);
    if (alpha < low || alpha > high)
        return false;
    p = s1.start + d1 * (alpha / den);
    return true;
}

} // namespace

// Gives the direction of the turn at b: 1 or -1 for the two ways of turning, 0 when the three
// points are collinear.
int32_t EngineMath::GetWinding(Vector2 a, Vector2 b, Vector2 c) noexcept
{
    return SignOf(Cross(b - a, c - b));
}

// Adds the turn signs of corners 1 to n - 1, the last one wrapping round to point 0. A square
// therefore gives 3 or -3, and it is the sign that tells the orientation. An empty polygon gives
// 0.
int32_t EngineMath::ComputePolyWinding(std::span<const Vector2> polygon) noexcept
{
    const size_t n = polygon.size();
    int32_t sum = 0;
    for (size_t i = 1; i < n; ++i)
        sum += SignOf(Cross(polygon[i] - polygon[i - 1], polygon[(i + 1) % n] - polygon[i]));
    return sum;
}

void EngineMath::EnsureConvexWinding(std::span<Vector2> polygon, int32_t windingSign) noexcept
{
    if (polygon.size() < 3)
        return;
    // One corner stands for the whole outline, which holds for convex polygons alone. A collinear
    // first corner or a windingSign of 0 makes the product 0 and leaves the order as it is.
    if (windingSign * GetWinding(polygon[0], polygon[1], polygon[2]) < 0)
        std::reverse(polygon.begin(), polygon.end());
}

// Twice the signed area of the triangle, positive or negative by orientation: (1, 0), (0, 1), (0,
// 0) gives 1. Collinear points give 0.
float EngineMath::Sign(Vector2 a, Vector2 b, Vector2 c) noexcept
{
    return (a.X - c.X) * (b.Y - c.Y) - (b.X - c.X) * (a.Y - c.Y);
}

bool EngineMath::InTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 p) noexcept
{
    // The three strict tests can hold together only for a triangle whose GetWinding is -1. A point
    // on an edge counts as outside.
    return Cross(p - b, a - b) < 0.0f && Cross(p - c, b - c) < 0.0f && Cross(p - a, c - a) < 0.0f;
}

// Tells whether another vertex lies strictly inside the triangle a, b, c, which must be valid
// indices into poly. The corners themselves are skipped by index.
bool EngineMath::TestTriangle(int32_t a, int32_t b, int32_t c, std::span<const Vector2> poly) noexcept
{
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        if (index == a || index == b || index == c)
            continue;
        if (InTriangle(poly[static_cast<size_t>(a)], poly[static_cast<size_t>(b)], poly[static_cast<size_t>(c)], poly[i]))
            return true;
    }
    return false;
}

// Ear clipping: walks the ring, cuts off each corner that turns by -1 and holds no other vertex,
// and emits its three indices into poly. A full run gives n - 2 triangles, so five vertices give
// nine indices.
std::vector<int32_t> EngineMath::TriangulatePoly(std::span<const Vector2> poly, int32_t winding)
{
    const auto n = static_cast<int32_t>(poly.size());
    std::vector<int32_t> result;
    // Up to three points come back as they are, without a look at winding, so fewer than three
    // give an incomplete triangle.
    if (n <= 3) {
        for (int32_t i = 0; i < n; ++i)
            result.push_back(i);
        return result;
    }
    // The circular list as successor links over list positions.
    std::vector<int32_t> vertex(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // A negative winding walks the vertices backwards. Since vertex keeps the original
        // indices, the result still refers to poly in the caller's order.
        vertex[static_cast<size_t>(i)] = winding >= 0 ? i : n - 1 - i;
        next[static_cast<size_t>(i)] = (i + 1) % n;
    }
    int32_t size = n;
    // Counts down the steps left without an ear. It is refilled after each cut, so about one
    // fruitless trip round the ring ends the loop instead of letting it run forever.
    int32_t guard = size;
    int32_t cursor = 0;
    while (size >= 3) {
        const int32_t nodeB = next[static_cast<size_t>(cursor)];
        const int32_t nodeC = next[static_cast<size_t>(nodeB)];
        const int32_t a = vertex[static_cast<size_t>(cursor)];
        const int32_t b = vertex[static_cast<size_t>(nodeB)];
        const int32_t c = vertex[static_cast<size_t>(nodeC)];
        const Vector2 pa = poly[static_cast<size_t>(a)], pb = poly[static_cast<size_t>(b)], pc = poly[static_cast<size_t>(c)];
        int32_t nextNode;
        // The -1 turn is also the orientation InTriangle needs, so the two conditions must change
        // together.
        if (SignOf(Cross(pb - pa, pc - pb)) == -1 && !TestTriangle(a, b, c, poly)) {
            result.insert(result.end(), {a, b, c});
            // Linking past nodeB removes it from the ring. The walk goes on from nodeC, which is
            // still linked.
            next[static_cast<size_t>(cursor)] = nodeC;
            --size;
            nextNode = nodeC;
            guard = size;
        } else {
            nextNode = nodeB;
        }
        if (guard == 0) {
            // The triangles found so far are still returned, so a caller may receive a partial
            // cover.
            Out::Error("Polygon can't be triangulated: ensure correct winding.");
            break;
        }
        --guard;
        cursor = nextNode;
    }
    return result;
}

bool EngineMath::IsPointInPoly(Vector2 test, std::span<const Vector2> verts) noexcept
{
    return IsPointInPoly(test, verts, Vector2(0, 0));
}

// Even-odd test: each edge that a ray towards +X crosses flips the answer. The offset moves the
// polygon, not the point.
bool EngineMath::IsPointInPoly(Vector2 test, std::span<const Vector2> verts, Vector2 offset) noexcept
{
    bool inside = false;
    const size_t n = verts.size();
    // j starts at the last vertex to include the closing edge. For an empty polygon n - 1 wraps
    // round, but the loop never runs and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        inside = TestPointInPoly(test, verts[i] + offset, verts[j] + offset, inside);
    return inside;
}

bool EngineMath::TestPointInPoly(Vector2 test, Vector2 a, Vector2 b, bool passed) noexcept
{
    // The Y test is half-open, so a vertex shared by two edges is not counted twice as the ray
    // passes through it. It also rules out horizontal edges, which keeps b.Y - a.Y from being zero
    // in the division.
    if ((test.Y < a.Y) != (test.Y < b.Y) && test.X < (test.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y) + a.X)
        return !passed;
    return passed;
}

// Expects Cross(a, b) as crossProduct and tests the wedge swept from a to b, so swapping a and b
// selects the complementary wedge. Vectors along either border are outside when the product is
// positive.
bool EngineMath::IsVectorBetweenVectors(float crossProduct, Vector2 vec, Vector2 a, Vector2 b) noexcept
{
    if (crossProduct > 0.0f)
        return Cross(a, vec) > 0.0f && Cross(b, vec) < 0.0f;
    return Cross(a, vec) > 0.0f || Cross(b, vec) < 0.0f; // the reflex case
}

bool EngineMath::IsVectorBetweenVectors(Vector2 vec, Vector2 a, Vector2 b) noexcept
{
    return IsVectorBetweenVectors(Cross(a, b), vec, a, b);
}

// Picks the narrower wedge whichever way a and b are ordered, by mirroring both tests when the
// cross product is not positive.
bool EngineMath::IsVectorBetweenVectorsNonReflex(Vector2 vec, Vector2 a, Vector2 b) noexcept
{
    if (Cross(a, b) > 0.0f)
        return Cross(a, vec) > 0.0f && Cross(b, vec) < 0.0f;
    return Cross(a, vec) < 0.0f && Cross(b, vec) > 0.0f;
}

// Signed distance to the infinite line, not clamped to the segment. norm receives the unit
// direction of the segment, not its perpendicular. For (0, 0) to (10, 0) and p = (3, 4) the result
// is 0 * 3 - 1 * 4 = -4.
float EngineMath::DistanceToLine(Vector2 p, const Segment& s, Vector2& norm) noexcept
{
    norm = Vector2::Normalize(s.end - s.start);
    return norm.Y * (p.X - s.start.X) - norm.X * (p.Y - s.start.Y);
}

// The result is a true distance only if lineNormal has length 1; otherwise it is scaled by that
// length. Its sign tells the side.
float EngineMath::DistanceToLine(Vector2 p, Vector2 lineNormal, Vector2 linePoint) noexcept
{
    return Dot(lineNormal, p - linePoint);
}

bool EngineMath::SegmentHorizAxisIntersection(const Segment& segment, float horizAxis, float slopeY, float& x) noexcept
{
    // Physics relies on this side accepting a touch while the vertical test below does not.
    if ((segment.start.Y - horizAxis) * (segment.end.Y - horizAxis) <= eps) {
        // slopeY is 1 / (end.Y - start.Y), supplied by the caller. From (0, -1) to (4, 1) with the
        // axis at 0 it is 0.5, so x = 1 * 4 * 0.5 + 0 = 2.
        x = (horizAxis - segment.start.Y) * (segment.end.X - segment.start.X) * slopeY + segment.start.X;
        return true;
    }
    return false;
}

bool EngineMath::SegmentVertAxisIntersection(const Segment& segment, float vertAxis, float slopeX, float& y) noexcept
{
    // A negative product means the ends lie strictly on opposite sides, so the X difference behind
    // slopeX is not zero. On false, y keeps the caller's value.
    if ((segment.start.X - vertAxis) * (segment.end.X - vertAxis) < 0.0f) {
        y = (vertAxis - segment.start.X) * (segment.end.Y - segment.start.Y) * slopeX + segment.start.Y;
        return true;
    }
    return false;
}

// Reports entries from outside; a segment that starts within the rectangle gives false. slopes
// must hold 1 / (vecB - vecA) per axis.
bool EngineMath::SegmentRectIntersection(Vector2 vecA, Vector2 vecB, Vector2 slopes, float rectX1, float rectY1, float rectX2,
                                         float rectY2, Vector2& point) noexcept
{
    int edge = 0;
    return RectEntry(vecA, vecB, slopes, rectX1, rectY1, rectX2, rectY2, point, edge);
}

bool EngineMath::SegmentRectIntersection(const Segment& segment, float rectX1, float rectY1, float rectX2, float rectY2,
                                         bool intersectFromInside, Vector2& point, Vector2& normal) noexcept
{
    point = Vector2(0, 0);
    normal = Vector2(0, 0);
    const Vector2 a = segment.start, b = segment.end;
    if (intersectFromInside && InsideInclusive(a, rectX1, rectY1, rectX2, rectY2)) {
        point = a;
        // With no edge crossed, the normal is set against the direction of travel.
        normal = -SafeNormalize(b - a);
        return true;
    }
    // An axis-parallel segment gives an infinite slope here, which is harmless because the strict
    // guards in RectEntry skip the axis concerned.
    const Vector2 slopes(1.0f / (b.X - a.X), 1.0f / (b.Y - a.Y));
    int edge = 0;
    if (!RectEntry(a, b, slopes, rectX1, rectY1, rectX2, rectY2, point, edge))
        return false;
    // Outward normals indexed by the edge number from RectEntry; the two orders must stay in step.
    static constexpr Vector2 normals[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    normal = normals[edge];
    return true;
}

bool EngineMath::SegmentFilledRectIntersection(Vector2 vecA, Vector2 vecB, Vector2 slopes, float rectX1, float rectY1,
                                               float rectX2, float rectY2) noexcept
{
    // Either end inside is already a hit. The entry test below is left with segments that pass
    // through with both ends outside.
    if (InsideInclusive(vecA, rectX1, rectY1, rectX2, rectY2) || InsideInclusive(vecB, rectX1, rectY1, rectX2, rectY2))
        return true;
    Vector2 point;
    int edge = 0;
    return RectEntry(vecA, vecB, slopes, rectX1, rectY1, rectX2, rectY2, point, edge);
}

bool EngineMath::SegmentIntersection(const Segment& s1, const Segment& s2, Vector2& p) noexcept
{
    return SegmentIntersectionCore(s1, s2, p, false);
}

bool EngineMath::SegmentIntersectionTwoSides(const Segment& s1, const Segment& s2, Vector2& p) noexcept
{
    return SegmentIntersectionCore(s1, s2, p, true);
}

// Here normal is the direction of the line. k is left undivided, and k / parallel is the fraction
// along the segment. From (0, 0) along (0, 1) to the segment (-1, 5) to (3, 5), parallel is 4 and
// k is 1, a hit a quarter of the way.
bool EngineMath::HalfLineIntersection(Vector2 start, Vector2 normal, const Segment& segment, float& k, float& parallel) noexcept
{
    parallel = normal.Y * (segment.end.X - segment.start.X) - normal.X * (segment.end.Y - segment.start.Y);
    if (std::fabs(parallel) <= eps) {
        k = 0;
        return false;
    }
    k = (segment.start.Y - start.Y) * normal.X - (segment.start.X - start.X) * normal.Y;
    // A negative parallel leaves no k that fits, so segments are hit from one side only.
    return 0.0f <= k && k <= parallel;
}

// Supplies the terms of the segment test for the caller to compare: each factor is to lie between
// accur1 and accur2. For parallel = 100 these are -1 and 101, the same one percent margin as in
// SegmentIntersectionCore.
void EngineMath::ComputeSegmentIntersectionParams(const Segment& s1, const Segment& s2, Vector2 dir1, Vector2 dir2, float parallel,
                                                  float& factor1, float& factor2, float& accur1, float& accur2) noexcept
{
    const Vector2 w = s2.start - s1.start;
    factor1 = w.Y * dir1.X - w.X * dir1.Y;
    factor2 = w.Y * dir2.X - w.X * dir2.Y;
    accur1 = parallel * -0.01f;
    accur2 = parallel - accur1;
}

float EngineMath::DistanceToSegment(Vector2 center, const Segment& s, Vector2& projection) noexcept
{
    const Vector2 d = s.end - s.start;
    const float length = d.Length();
    if (length <= eps) {
        // A segment without length has no direction to project on, so it counts as infinitely far
        // away, even with center on top of it.
        projection = center;
        return inf;
    }
    const Vector2 dir = d / length;
    const Vector2 w = center - s.start;
    // c is the distance along the segment to the foot of the perpendicular. For (0, 0) to (10, 0),
    // center (3, 4) has c = 3 and distance 4, while (13, 4) has c = 13, falls to the end point and
    // gets 5.
    const float c = Dot(dir, w);
    if (0.0f <= c && c <= length) {
        const Vector2 perp(-dir.Y, dir.X);
        const float f = Dot(perp, w);
        projection = center - perp * f;
        return std::fabs(f);
    }
    if (c < 0.0f) {
        projection = s.start;
        return w.Length();
    }
    projection = s.end;
    return (center - s.end).Length();
}

// Checks the body of the segment, then both end points. Exact touching does not count, and a
// segment without length never hits.
bool EngineMath::CircleSegmentTest(Vector2 center, float radius, const Segment& s) noexcept
{
    const Vector2 d = s.end - s.start;
    const float length = d.Length();
    if (length <= eps)
        return false;
    const Vector2 dir = d / length;
    const Vector2 w = center - s.start;
    const float c = Dot(dir, w);
    if (0.0f <= c && c <= length && radius > std::fabs(Dot(Vector2(-dir.Y, dir.X), w)))
        return true;
    if (radius * radius > w.LengthSquared())
        return true;
    return radius * radius > (center - s.end).LengthSquared();
}

// Returns the signed distance to the segment's line, or infinity when center lies more than radius
// beyond either end. The distance itself is not compared with radius; that is left to the caller.
float EngineMath::BeamSegmentDistTest(Vector2 center, float radius, const Segment& s) noexcept
{
    const Vector2 d = s.end - s.start;
    const float length = d.Length();
    if (length <= eps)
        return inf;
    const Vector2 dir = d / length;
    const Vector2 w = center - s.start;
    const float c = Dot(dir, w);
    if (c < -radius || c > length + radius)
        return inf;
    return Dot(Vector2(-dir.Y, dir.X), w);
}

bool EngineMath::CircleSegmentIntersection(Vector2 center, float radius, const Segment& s, Vector2 segmentNormal, Vector2& p,
                                           Vector2& n, float& k) noexcept
{
    const Vector2 d = s.end - s.start;
    const float length = d.Length();
    if (length <= eps) {
        p = Vector2(0, 0);
        n = Vector2(0, 0);
        k = 0;
        return false;
    }
    const Vector2 dir = d / length;
    const float c = Dot(dir, center - s.start);
    if (0.0f <= c && c <= length) {
        p = s.start + dir * c;
        // Along the body the given normal is used whichever side center is on; past an end the
        // normal points from that end to center.
        n = segmentNormal;
    } else if (c < 0.0f) {
        p = s.start;
        n = SafeNormalize(center - s.start);
    } else {
        p = s.end;
        n = SafeNormalize(center - s.end);
    }
    // k is not clamped: a center 13 along a segment of length 10 gives 1.3. p, n and k are filled
    // in even when the circle does not reach.
    k = c / length;
    return radius * radius > (p - center).LengthSquared();
}

bool EngineMath::SegmentCircleIntersection(const Segment& segment, Vector2 segmentNormal, Vector2 center, float radius,
                                           bool intersectFromInside, Vector2& p, Vector2& n) noexcept
{
    // segmentNormal is used as the unit direction of the segment, not as a perpendicular.
    const Vector2 dir = segmentNormal;
    const Vector2 d = center - segment.start;
    if (intersectFromInside && radius * radius > d.LengthSquared()) {
        p = segment.start;
        // For a start inside the circle the normal points towards the center, unlike the outward
        // normal of a regular hit.
        n = SafeNormalize(d);
        return true;
    }
    const float h = Dot(Vector2(-dir.Y, dir.X), d);
    // Leaving here keeps the square root below from taking a negative value.
    if (radius < std::fabs(h)) {
        p = Vector2(0, 0);
        n = Vector2(0, 0);
        return false;
    }
    const float m = std::sqrt(radius * radius - h * h);
    const float invLength = 1.0f / (segment.end - segment.start).Length();
    if (!std::isfinite(invLength)) {
        p = Vector2(0, 0);
        n = Vector2(0, 0);
        return false;
    }
    // Goes from center to the foot on the line, then back by half the chord m to the first
    // crossing. With start (0, 0), direction (1, 0), center (5, 3) and radius 5, h is 3, m is 4
    // and p is (1, 0).
    p = center + Vector2(h * dir.Y - m * dir.X, -h * dir.X - m * dir.Y);
    n = (p - center) / radius;
    const float param = Dot(dir, p - segment.start) * invLength;
    // p and n stay filled in when the crossing falls outside the segment.
    return 0.0f <= param && param <= 1.0f;
}

// Moves a circle along ray and finds its center at first contact with segment. The body of the
// segment is tried first, then the end point nearer to the crossing as a rounded corner.
bool EngineMath::CircleToSegmentCast(float radius, const Segment& ray, const Segment& segment, Vector2& point, Vector2& normal,
                                     float& factor2) noexcept
{
    point = Vector2(0, 0);
    normal = Vector2(0, 0);
    factor2 = 0;
    const Vector2 ds = segment.end - segment.start;
    const Vector2 dr = ray.end - ray.start;
    const float den = Cross(ds, dr);
    const float segmentLength = ds.Length();
    // One approach side only: callers (physics) rely on walls being one-sided.
    if (den <= eps || segmentLength <= eps)
        return false;
    normal = Vector2(ds.Y, -ds.X) / segmentLength;
    // q leads from the ray's start to the segment shifted by radius along its normal, which turns
    // the moving circle into a moving point.
    const Vector2 q = segment.start - ray.start + normal * radius;
    // True when the center already starts behind the segment's line.
    if (radius < Dot(normal, q))
        return false;
    const float t = Cross(dr, q) / den;
    // factor2 is the position along the segment and is not clamped, so values outside 0 to 1 mean
    // the line was met beyond an end.
    factor2 = t;
    if (0.0f <= t && t <= 1.0f) {
        // The left side is the fraction of the ray travelled at contact. It may exceed 1 by radius
        // / den, and it has no lower limit, so a circle that already overlaps the wall at the
        // start is accepted.
        if (Cross(ds, q) / den <= radius / den + 1.0f) {
            point = segment.start + ds * t + normal * radius;
            return true;
        }
        return false;
    }
    const Vector2 v = t < 0.0f ? segment.start : segment.end;
    const float rayLength = dr.Length();
    if (rayLength <= eps)
        return false;
    const Vector2 dir = dr / rayLength;
    const float e = Dot(dir, v - ray.start);
    const Vector2 foot = ray.start + dir * e;
    const float f2 = (foot - v).LengthSquared();
    if (radius * radius >= f2) {
        const float f = std::sqrt(radius * radius - f2);
        // e - f is the distance at which the center first comes within radius of the corner; a
        // value beyond the ray's length is no hit.
        if (!(e > rayLength + f)) {
            point = ray.start + dir * (e - f);
            normal = Vector2::Normalize(point - v);
            // Keeps corner hits to one side as well. On false, point and normal have already been
            // overwritten.
            return Cross(normal, ds / segmentLength) >= 0.0f;
        }
    }
    return false;
}

// Solves |d + m * t| = r for the earlier root, in units of the given movements. With A at 0 moving
// by 10, B resting at 10 and both radii 1, disc is 1600 and t = (200 - 40) / 200 = 0.8. t is not
// limited to 0 to 1, so the caller must check the range.
bool EngineMath::CircleSweepCollision(Vector2 centerA, Vector2 centerB, Vector2 movementA, Vector2 movementB, float radiusA,
                                      float radiusB, float& t) noexcept
{
    const Vector2 m = movementA - movementB;
    const Vector2 d = centerA - centerB;
    const float r = radiusA + radiusB;
    const float e = 2.0f * Dot(m, d);
    const float a = m.LengthSquared();
    const float disc = e * e - 4.0f * a * (d.LengthSquared() - r * r);
    // The strict test drops grazing contact. It also covers circles with no relative movement,
    // where disc and a are both 0 and the division would fail.
    if (disc > 0.0f) {
        t = (-e - std::sqrt(disc)) / (2.0f * a);
        return true;
    }
    t = inf;
    return false;
}

// Expresses b in the frame of a: for unit vectors the result is the cosine and sine of the angle
// from a to b, so equal vectors give (1, 0).
Vector2 EngineMath::GetRelativeNormal(Vector2 a, Vector2 b) noexcept
{
    return {Dot(a, b), Cross(a, b)};
}

// Scales the vector until its larger component is 1 or -1, which puts it on the border of a
// square: (3, -4) becomes (0.75, -1).
Vector2 EngineMath::MakeSquare(Vector2 normal) noexcept
{
    if (std::fabs(normal.X) > std::fabs(normal.Y))
        return {static_cast<float>(SignOf(normal.X)), normal.Y / std::fabs(normal.X)};
    return {normal.X / std::fabs(normal.Y), static_cast<float>(SignOf(normal.Y))};
}

// direction is the cosine and sine of the rotation and must have length 1, or the quad is scaled
// too. pivot is a fraction of size: size (10, 4) with pivot (0.5, 0.5) spans -5 to 5 and -2 to 2
// around position.
void EngineMath::ComputeQuadRotation(Vector2 position, Vector2 pivot, Vector2 direction, Vector2 size, Vector2& a, Vector2& b,
                                     Vector2& c, Vector2& d) noexcept
{
    const auto rotate = [direction](float x, float y) {
        return Vector2(x * direction.X - y * direction.Y, x * direction.Y + y * direction.X);
    };
    const float left = -size.X * pivot.X, right = size.X * (1.0f - pivot.X);
    const float top = -size.Y * pivot.Y, bottom = size.Y * (1.0f - pivot.Y);
    a = position + rotate(left, top);
    b = position + rotate(right, top);
    c = position + rotate(right, bottom);
    d = position + rotate(left, bottom);
}

// Repeated linear interpolation. For (0, 0), (5, 10), (10, 0) at t = 0.5 the inner points are
// (2.5, 5) and (7.5, 5), and the result is (5, 5). t is not clamped.
Vector2 EngineMath::QuadraticBezierCurve(Vector2 a, Vector2 b, Vector2 c, float t) noexcept
{
    const Vector2 p = a + (b - a) * t;
    const Vector2 q = b + (c - b) * t;
    return p + (q - p) * t;
}

Vector2 EngineMath::CubicBezierCurve(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float t) noexcept
{
    const Vector2 ab = a + (b - a) * t, bc = b + (c - b) * t, cd = c + (d - c) * t;
    const Vector2 abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
    return abc + (bcd - abc) * t;
}

// Shapes a rope as a parabola and adjusts its sag until the length of the polyline comes close to
// expectedLength. If maxIterations is not positive, the points are never computed.
std::vector<Vector2> EngineMath::ApproximateCatenary(Vector2 start, Vector2 end, float expectedLength, int32_t maxIterations,
                                                     int32_t linkLength, float expectedError)
{
    if (linkLength == 0)
        throw DivideByZeroException();
    const Vector2 d = end - start;
    const float g = Vector2(0.9f * d.X, 0.5f * d.Y).Length();
    const float slack = expectedLength - g;
    // The correction is stronger for tight ropes: slack 0 gives a gain of 5, slack 5 gives 3, and
    // from 10 on it stays at 1.
    const float gain = std::max(0.0f, 1.0f - 0.1f * slack) * 4.0f + 1.0f;
    float sag = 2.0f * slack;
    const int32_t whole = Framework::SaturatingCast<int32_t>(expectedLength);
    const int64_t links = static_cast<int64_t>(whole) / linkLength; // 64 bits: min / -1 fits
    // At least two points are needed for both ends. A length of 100 with linkLength 8 gives 12
    // points.
    const auto count = static_cast<int32_t>(std::clamp<int64_t>(links, 2, std::numeric_limits<int32_t>::max()));
    std::vector<Vector2> points(static_cast<size_t>(count));
    for (int32_t i = 0; i < maxIterations; ++i) {
        const float sum = ApproximateCatenaryCore(start, end, points, expectedLength, sag);
        // Too short a polyline raises the sag and too long a one lowers it. The new value takes
        // effect in the next pass, so the returned points belong to the last length measured.
        sag += (expectedLength - sum) * gain;
        if (expectedError > std::fabs(expectedLength - sum))
            break;
    }
    return points;
}

float EngineMath::ApproximateCatenaryCore(Vector2 start, Vector2 end, std::span<Vector2> points, float expectedLength,
                                          float param) noexcept
{
    (void)expectedLength;
    const Vector2 d = end - start;
    const size_t count = points.size();
    float sum = 0.0f;
    Vector2 previous = start;
    for (size_t j = 0; j < count; ++j) {
        // A single point would divide by zero, so it is placed at the start.
        const float r = count > 1 ? static_cast<float>(j) / static_cast<float>(count - 1) : 0.0f;
        const float bend = r - 0.5f;
        // The added term is 0 at both ends and param / 4 in the middle, so the ends stay fixed
        // whatever the sag.
        points[j] = Vector2(start.X + r * d.X, start.Y + r * d.Y + param * (0.25f - bend * bend));
        sum += (points[j] - previous).Length();
        previous = points[j];
    }
    return sum;
}

bool EngineMath::AimProjectileAtMovingTarget(float projectileSpeed, Vector2 projectilePosition, Vector2 targetPosition,
                                             Vector2 targetVelocity, Vector2& projectileVelocity, float& time) noexcept
{
    const Vector2 D = targetPosition - projectilePosition;
    const Vector2 v = targetVelocity;
    const float s = projectileSpeed;
    const float a = v.LengthSquared() - s * s;
    const float b = 2.0f * Dot(D, v);
    const float c = D.LengthSquared();
    projectileVelocity = Vector2(0, 0);
    time = inf;
    // A target at the projectile's own position is met at time 0; this also keeps c = 0 out of the
    // root selection.
    if (c == 0.0f) {
        time = 0.0f;
    } else {
        // a·t² + b·t + c = 0 through q = -(b + sign(b)·√disc) / 2, whose roots c / q (that is
        // 2c / (-b ∓ √disc)) and q / a never subtract nearly equal numbers: with a target about
        // as fast as the projectile, a is float noise and the usual form loses the near root.
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0.0f)
            return false;
        const float q = -0.5f * (b + std::copysign(std::sqrt(disc), b));
        if (q != 0.0f && c / q > 0.0f)
            time = c / q;
        // Keeps the smaller positive root, the earliest meeting. For equal speeds a is 0 and c / q
        // alone decides: D = (10, 0), v = (-5, 0) and s = 5 give q = 100 and time 1.
        if (a != 0.0f && q / a > 0.0f && q / a < time)
            time = q / a;
        if (time == inf)
            return false;
    }
    // Aims at where the target will be at that time, not at where it is now.
    projectileVelocity = SafeNormalize(targetPosition + v * time - projectilePosition) * s;
    return true;
}

bool EngineMath::GetThrowAngle(Vector2 offset, float speed, float gravity, float& angle) noexcept
{
    angle = 0.0f;
    const float gx = gravity * offset.X;
    if (std::fabs(gx) <= eps) // both sides of the thrower; the test without the magnitude aimed only one way
        return false;
    const float s2 = speed * speed;
    const float disc = s2 * s2 - gravity * (gx * offset.X + 2.0f * offset.Y * s2);
    // A negative value means the offset is out of reach at this speed; angle stays 0.
    if (disc < 0.0f)
        return false;
    // Subtracting the root selects the flatter of the two possible arcs. The angle is in radians.
    angle = std::atan((s2 - std::sqrt(disc)) / gx);
    if (offset.X > 0.0f)
        angle += 3.1415927f;
    return true;
}

} // namespace Zividuz::Engine
