#pragma once
#include <cstdint>
#include <vector>

#include "physics/collision/CollisionBucket.h"

namespace Zividuz::Physics {

class ICollisionLayer;

// Finds the wall corners of a layer's bucket grid: each bucket's walls against each other and
// against its eight neighbours' walls, each corner recorded once, by the first bucket that sees
// it. The level's tile layer drives it after building its walls and after removing tiles.
class BucketEdgePass {
public:
    // The corners of one bucket (nothing for an empty slot); found receives their positions.
    static void ProcessBucketEdges(ICollisionLayer& layer, CollisionBucket* bucket, CollisionBucket::CornerSet& found);
    // The whole grid, row by row, with a fresh set.
    static void PreprocessEdges(ICollisionLayer& layer, CollisionBucket::CornerSet& found);
    // After the walls of the listed buckets were rebuilt (all of them): the corners of those
    // buckets and of their eight neighbours are found again, each of these buckets once, row by
    // row. Corners held by buckets further out are kept and not found twice. A corner can only
    // join walls of neighbouring buckets, so the result is what a pass over the whole grid gives.
    static void RecomputeAround(ICollisionLayer& layer, const std::vector<CollisionBucket*>& rebuilt,
                                CollisionBucket::CornerSet& found);
};

} // namespace Zividuz::Physics
