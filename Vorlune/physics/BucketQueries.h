#pragma once
#include <vector>

#include "physics/BucketSpan.h"
#include "physics/CollisionMask.h"
#include "physics/StaticWallCollider.h"

namespace Zividuz::Physics {

class Body;
class ICollisionLayer;

// Questions about the bucket grid of a layer. Every query clears its output list first and visits
// the span row by row, top to bottom, each row left to right; a span reaching past the grid is cut
// to it, and no layer means no grid, so nothing is found.
class BucketQueries {
public:
    // Every wall of the visited buckets whose mask meets mask, once per bucket it crosses.
    static void QueryBucketWalls(ICollisionLayer* layer, const BucketSpan& span, std::vector<StaticWallCollider>& walls,
                                 CollisionMask mask);
    // The bodies of the visited buckets that may collide with body (see MayCollide), once per
    // bucket they are listed in. Uses no marks, so the collision thread may call it.
    static void QueryBucket(ICollisionLayer* layer, const BucketSpan& span, const Body& body,
                            std::vector<Body*>& bodies);

    // One body's categories meet what the other collides with, in either direction, and the pair
    // is not left out for sharing an owner: when either body asks for it, two bodies of the same
    // owner (two without an owner among them) never collide.
    static bool MayCollide(const Body& a, const Body& b);
    // The part of span that lies on a grid of bucketsW × bucketsH buckets.
    static BucketSpan ClampToGrid(const BucketSpan& span, std::int32_t bucketsW, std::int32_t bucketsH);
};

} // namespace Zividuz::Physics
