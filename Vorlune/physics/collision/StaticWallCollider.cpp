/*
 * Derives a wall's bounding box, reciprocal extents and unit normal from its segment when it is
 * built, so that later reads are plain lookups.
 */
#include "physics/collision/StaticWallCollider.h"

#include <algorithm>

namespace Zividuz::Physics {

StaticWallCollider::StaticWallCollider(const Engine::Segment& s, Vector2 offset, CollisionMask mask)
    : mask(mask)
{
    segment.start = s.start + offset;
    segment.end = s.end + offset;
    // The padding gives a level or upright wall a box with some thickness: one at y = 5 spans 4.99
    // to 5.01.
    aabb.minX = std::min(segment.start.X, segment.end.X) - 0.01f;
    aabb.minY = std::min(segment.start.Y, segment.end.Y) - 0.01f;
    aabb.maxX = std::max(segment.start.X, segment.end.X) + 0.01f;
    aabb.maxY = std::max(segment.start.Y, segment.end.Y) + 0.01f;
    const Vector2 d = s.end - s.start;
    // The offset cancels out of the difference, so the unmoved segment serves.
    slopes = Vector2(1.0f / d.X, 1.0f / d.Y);
    normal = GetNormal();
}

Framework::Vector2 StaticWallCollider::GetNormal() const
{
    const Vector2 d = Vector2::Normalize(segment.end - segment.start);
    return {d.Y, -d.X};
}

void StaticWallCollider::SetStart(Vector2 value)
{
    segment.start = value;
    normal = GetNormal();
}

void StaticWallCollider::SetEnd(Vector2 value)
{
    segment.end = value;
    normal = GetNormal();
}

} // namespace Zividuz::Physics
