#pragma once
#include <algorithm>
#include <vector>

#include "Vector2.h"
#include "physics/collision/BucketSpan.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/CollisionMask.h"
#include "physics/collision/StaticWallCollider.h"

namespace Zividuz::Engine {
class GameObject;
}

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

    // Main thread only from here on: the forms that mark bodies (Body::isProcessed) clear the
    // marks again before they return.

    static void QueryBucketEdges(ICollisionLayer* layer, const BucketSpan& span, std::vector<CollisionBucket::Edge>& edges);
    // All walls and all edges, no mask.
    static void QueryBucketWallsAndEdges(ICollisionLayer* layer, const BucketSpan& span,
                                         std::vector<StaticWallCollider>& walls,
                                         std::vector<CollisionBucket::Edge>& edges);
    // Every listed body, once per bucket it is listed in.
    static void QueryBucket(ICollisionLayer* layer, const BucketSpan& span, std::vector<Body*>& bodies);
    // Each listed body once, in order of first encounter.
    static void QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, std::vector<Body*>& bodies);
    // Each body once whose categories meet mask. Filtering swaps the last kept entry into the
    // place of a dropped one, so the order is first encounter except where a drop pulled a later
    // entry forward.
    static void QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, CollisionMask mask,
                                  std::vector<Body*>& bodies);
    // Each body once that may collide with body (as QueryBucket with a body); order as above.
    static void QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, const Body& body,
                                  std::vector<Body*>& bodies);
    // False outside the grid, or when the point's bucket holds a wall or a body meeting mask.
    static bool IsBucketEmpty(ICollisionLayer* layer, Framework::Vector2 point, CollisionMask mask);
    // The same over a span (cut to the grid); true for an empty span.
    static bool AreBucketsEmpty(ICollisionLayer* layer, const BucketSpan& span, CollisionMask mask);
    // The first body of the point's bucket, in list order, meeting mask and containing the point
    // whose owner is not passUserData (a null passUserData leaves nobody out); null if none.
    static Body* IsPointObscured(ICollisionLayer* layer, Framework::Vector2 point, CollisionMask mask,
                                 const Engine::GameObject* passUserData);
    // Whether a body meeting mask (NONE: any body) has a box overlapping the square of half size
    // extent around point, borders included. scratch holds the marked bodies meanwhile.
    static bool IsBoxObscured(ICollisionLayer* layer, Framework::Vector2 point, float extent, CollisionMask mask,
                              std::vector<Body*>& scratch);
    // Whether a wall meeting mask touches the circle.
    static bool ContainsWalls(ICollisionLayer* layer, Framework::Vector2 point, float radius, CollisionMask mask);

    // One body's categories meet what the other collides with, in either direction, and the pair
    // is not left out for sharing an owner: when either body asks for it, two bodies of the same
    // owner (two without an owner among them) never collide.
    static bool MayCollide(const Body& a, const Body& b);
    // The part of span that lies on a grid of bucketsW × bucketsH buckets.
    static BucketSpan ClampToGrid(const BucketSpan& span, std::int32_t bucketsW, std::int32_t bucketsH)
    {
        return {std::max(span.minX, 0), std::min(span.maxX, bucketsW - 1), std::max(span.minY, 0),
                std::min(span.maxY, bucketsH - 1)};
    }
};

} // namespace Zividuz::Physics
