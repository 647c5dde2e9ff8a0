/*
 * Computes bounding boxes for moving points, segments and turned rectangles, and maps a box to the
 * grid buckets it covers. The point overloads all go through Swept and differ in how they read the
 * point and which half sizes they pass. The resulting box can then go to GetBucketSpan, whose
 * bounds are inclusive, or to the segment test, a comparison of boxes.
 */
#include "physics/AABBUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NumericCast.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"

namespace Zividuz::Physics {

namespace {
// Truncated, saturated at the integer range (a finite value far off the grid stays off it).
std::int32_t BucketOf(float v)
{
    // Truncation goes towards zero but the shift rounds down: -0.5 becomes 0 and lands in bucket
    // 0, while -1 lands in bucket -1, off the grid.
    return Framework::SaturatingCast<std::int32_t>(v) >> ICollisionLayer::bucketSizeBits;
}
} // namespace

// On a grid 10 columns wide, a box over columns 12 to 13 gives minX 12 and maxX 9, so a loop from
// min to max visits nothing.
BucketSpan AABBUtils::GetBucketSpan(const AABB& aabb, std::int32_t bucketsW, std::int32_t bucketsH)
{
    // Tested before any conversion, because a box infinite on both sides would otherwise saturate
    // and be clamped to the whole grid.
    if (!std::isfinite(aabb.minX) || !std::isfinite(aabb.minY) || !std::isfinite(aabb.maxX) ||
        !std::isfinite(aabb.maxY))
        return BucketSpan::None();
    BucketSpan span;
    span.minX = std::max(0, BucketOf(aabb.minX));
    span.maxX = std::min(bucketsW - 1, BucketOf(aabb.maxX));
    span.minY = std::max(0, BucketOf(aabb.minY));
    span.maxY = std::min(bucketsH - 1, BucketOf(aabb.maxY));
    return span;
}

// Covering both positions keeps a fast point from skipping the buckets between them: a move from
// (0, 0) to (10, 4) with half sizes 2 gives (-2, -2) to (12, 6).
void AABBUtils::Swept(AABB& aabb, Vector2 position, Vector2 oldPosition, float halfWidth, float halfHeight)
{
    aabb.minX = std::min(position.X, oldPosition.X) - halfWidth;
    aabb.minY = std::min(position.Y, oldPosition.Y) - halfHeight;
    aabb.maxX = std::max(position.X, oldPosition.X) + halfWidth;
    aabb.maxY = std::max(position.Y, oldPosition.Y) + halfHeight;
}

void AABBUtils::Update(AABB& aabb, const PhysicalPoint& point, float width, float height)
{
    Swept(aabb, point.Position(), point.OldPosition(), width / 2.0f, height / 2.0f);
}

void AABBUtils::ThreadUpdate(AABB& aabb, const PhysicalPoint& point, float width, float height)
{
    Swept(aabb, point._position, point._oldPosition, width / 2.0f, height / 2.0f);
}

void AABBUtils::Update(AABB& aabb, const PhysicalPoint& point, float radius)
{
    Swept(aabb, point.Position(), point.OldPosition(), radius, radius);
}

void AABBUtils::ThreadUpdate(AABB& aabb, const PhysicalPoint& point, float radius)
{
    Swept(aabb, point._position, point._oldPosition, radius, radius);
}

void AABBUtils::Update(AABB& aabb, std::span<const PhysicalPoint* const> points, float radius)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starting inverted lets the first point replace all four bounds. If there are no points the
    // infinities stay, and GetBucketSpan answers such a box with None.
    aabb.minX = aabb.minY = inf;
    aabb.maxX = aabb.maxY = -inf;
    // The pointers are dereferenced unchecked, so none may be null.
    for (const PhysicalPoint* p : points) {
        AABB one;
        Swept(one, p->Position(), p->OldPosition(), radius, radius);
        aabb.minX = std::min(aabb.minX, one.minX);
        aabb.minY = std::min(aabb.minY, one.minY);
        aabb.maxX = std::max(aabb.maxX, one.maxX);
        aabb.maxY = std::max(aabb.maxY, one.maxY);
    }
}

// True means a possible hit: the segment (0, 0) to (10, 10) passes against the box (8, 0) to (9,
// 1) although it misses it. Touching edges count as overlap.
bool AABBUtils::CanCollideWithSegment(const AABB& aabb, const Engine::Segment& segment)
{
    AABB s;
    Update(s, segment);
    return s.maxX >= aabb.minX && aabb.maxX >= s.minX && s.maxY >= aabb.minY && aabb.maxY >= s.minY;
}

// Sorting the ends per axis makes the box independent of the segment's direction.
void AABBUtils::Update(AABB& aabb, const Engine::Segment& segment)
{
    aabb.minX = std::min(segment.start.X, segment.end.X);
    aabb.minY = std::min(segment.start.Y, segment.end.Y);
    aabb.maxX = std::max(segment.start.X, segment.end.X);
    aabb.maxY = std::max(segment.start.Y, segment.end.Y);
}

void AABBUtils::Update(AABB& aabb, const Engine::FloatRect& rect, float angle)
{
    Update(aabb, rect, angle, Vector2(0.5f, 0.5f), false);
}

void AABBUtils::Update(AABB& aabb, const Engine::FloatRect& rect, float angle, Vector2 origin, bool originIsAbsolute)
{
    // The box takes the turn as a (cos, sin) pair, so the angle is converted once here.
    aabb.Update(rect, Vector2(std::cos(angle), std::sin(angle)), origin, originIsAbsolute);
}

void AABBUtils::DrawDebug(const AABB& aabb, IPhysicsDebugDraw& batch, Framework::Color color)
{
    // PutRect is given a corner and a size, hence the differences.
    batch.PutRect(aabb.minX, aabb.minY, aabb.maxX - aabb.minX, aabb.maxY - aabb.minY, color);
}

void AABBUtils::DrawDebug(const AABB& aabb, IPhysicsDebugDraw& batch)
{
    DrawDebug(aabb, batch, Framework::Color::Red());
}

} // namespace Zividuz::Physics
