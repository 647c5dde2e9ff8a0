/*
 * Fills the edge lists of grid buckets by checking each bucket against itself and its neighbours.
 * The calls of one pass share the set found, which keeps a corner from being recorded twice.
 * PreprocessEdges does the whole grid from an empty set; RecomputeAround redoes only the
 * surroundings of rebuilt buckets, after loading the set with the corners that stay.
 */
#include "physics/collision/BucketEdgePass.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "physics/ICollisionLayer.h"

namespace Zividuz::Physics {

void BucketEdgePass::ProcessBucketEdges(ICollisionLayer& layer, CollisionBucket* bucket,
                                        CollisionBucket::CornerSet& found)
{
    if (!bucket)
        return;
    bucket->CheckEdgesSelf(found);
    const std::int32_t w = layer.BucketsW(), h = layer.BucketsH();
    // Clipped to the grid because indices run row by row: with w = 10, a step left from index 30
    // would land on 29, the end of the row before.
    const std::int32_t dxMin = bucket->x > 0 ? -1 : 0, dxMax = bucket->x < w - 1 ? 1 : 0;
    const std::int32_t dyMin = bucket->y > 0 ? -1 : 0, dyMax = bucket->y < h - 1 ? 1 : 0;
    for (std::int32_t dx = dxMin; dx <= dxMax; ++dx)
        for (std::int32_t dy = dyMin; dy <= dyMax; ++dy)
            if (dx != 0 || dy != 0)
                bucket->CheckEdges(found, layer.GetBucketByIndex(bucket->index + dx + dy * w));
}

void BucketEdgePass::PreprocessEdges(ICollisionLayer& layer, CollisionBucket::CornerSet& found)
{
    found.clear();
    const std::int32_t count = layer.BucketsW() * layer.BucketsH();
    for (std::int32_t i = 0; i < count; ++i)
        ProcessBucketEdges(layer, layer.GetBucketByIndex(i), found);
}

namespace {

// The grid indices within reach buckets of any listed bucket, ascending (row by row).
std::vector<std::int32_t> Around(ICollisionLayer& layer, const std::vector<CollisionBucket*>& listed, std::int32_t reach)
{
    const std::int32_t w = layer.BucketsW(), h = layer.BucketsH();
    std::vector<std::int32_t> indices;
    for (const CollisionBucket* bucket : listed) {
        if (!bucket)
            continue;
        for (std::int32_t y = std::max(0, bucket->y - reach); y <= std::min(h - 1, bucket->y + reach); ++y)
            for (std::int32_t x = std::max(0, bucket->x - reach); x <= std::min(w - 1, bucket->x + reach); ++x)
                indices.push_back(x + y * w);
    }
    // The squares of nearby buckets overlap, and unique drops only adjacent duplicates, so the
    // sort comes first.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

} // namespace

void BucketEdgePass::RecomputeAround(ICollisionLayer& layer, const std::vector<CollisionBucket*>& rebuilt,
                                     CollisionBucket::CornerSet& found)
{
    // Edges depend on the neighbours too, so a rebuilt bucket affects one ring around it; the
    // second ring borders on that one. A single bucket well inside the grid gives 9 and 25
    // indices, which leaves 16 outside.
    const std::vector<std::int32_t> inside = Around(layer, rebuilt, 1);
    const std::vector<std::int32_t> reach = Around(layer, rebuilt, 2);
    found.clear();
    // The buckets just outside keep their corners; those inside must not record them again.
    std::vector<std::int32_t> outside;
    std::set_difference(reach.begin(), reach.end(), inside.begin(), inside.end(), std::back_inserter(outside));
    for (std::int32_t i : outside)
        if (const CollisionBucket* bucket = layer.GetBucketByIndex(i))
            for (const CollisionBucket::Edge& edge : bucket->edges)
                found.insert(edge.leftSidePosition);
    // All old edges inside go before the first bucket is processed, so none is checked while a
    // neighbour there still holds stale ones.
    for (std::int32_t i : inside)
        if (CollisionBucket* bucket = layer.GetBucketByIndex(i))
            bucket->edges.clear();
    for (std::int32_t i : inside)
        ProcessBucketEdges(layer, layer.GetBucketByIndex(i), found);
}

} // namespace Zividuz::Physics
