/*
 * Walks the buckets under a span and collects walls or bodies into a list the caller supplies.
 * Both queries cut the span with ClampToGrid, turn x and y into the row-major index x + y * w, and
 * filter entries by category before adding them. Nothing is kept between calls, and an entry found
 * in several buckets is not merged.
 */
#include "physics/BucketQueries.h"

#include <algorithm>

#include "physics/Body.h"
#include "physics/ICollisionLayer.h"

namespace Zividuz::Physics {

BucketSpan BucketQueries::ClampToGrid(const BucketSpan& span, std::int32_t bucketsW, std::int32_t bucketsH)
{
    // A span wholly off the grid comes out inverted, so the query loops run zero times: minX 12
    // and maxX 14 on a grid 10 wide become 12 and 9.
    return {std::max(span.minX, 0), std::min(span.maxX, bucketsW - 1), std::max(span.minY, 0),
            std::min(span.maxY, bucketsH - 1)};
}

bool BucketQueries::MayCollide(const Body& a, const Body& b)
{
    if (!Meets(b.collisionFlags, a.collideWith) && !Meets(b.collideWith, a.collisionFlags))
        return false;
    return !((a.noCollisionIfSameUserData || b.noCollisionIfSameUserData) && a.userData == b.userData);
}

void BucketQueries::QueryBucketWalls(ICollisionLayer* layer, const BucketSpan& span,
                                     std::vector<StaticWallCollider>& walls, CollisionMask mask)
{
    walls.clear();
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    const BucketSpan s = ClampToGrid(span, w, layer->BucketsH());
    for (std::int32_t y = s.minY; y <= s.maxY; ++y)
        for (std::int32_t x = s.minX; x <= s.maxX; ++x)
            for (const StaticWallCollider& wall : layer->GetBucketByIndex(x + y * w)->staticWalls)
                if (Meets(wall.mask, mask))
                    walls.push_back(wall);
}

void BucketQueries::QueryBucket(ICollisionLayer* layer, const BucketSpan& span, const Body& body,
                                std::vector<Body*>& bodies)
{
    bodies.clear();
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    const BucketSpan s = ClampToGrid(span, w, layer->BucketsH());
    // The body's own entry is skipped by address, since MayCollide could accept a body paired with
    // itself.
    for (std::int32_t y = s.minY; y <= s.maxY; ++y)
        for (std::int32_t x = s.minX; x <= s.maxX; ++x)
            for (Body* other : layer->GetBucketByIndex(x + y * w)->objects)
                if (other != &body && MayCollide(body, *other))
                    bodies.push_back(other);
}

} // namespace Zividuz::Physics
