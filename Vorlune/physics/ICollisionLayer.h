#pragma once
#include <cstdint>
#include <optional>

#include "NumericCast.h"
#include "Vector2.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/CollisionMask.h"

namespace Zividuz::Physics {

// What the physics engine needs of the level's foreground tile layer: its grid of 32-pixel
// buckets (row-major, BucketsW() × BucketsH()) and the tiles the tunnelling guard looks at.
// The level's tile layer implements it.
class ICollisionLayer {
public:
    static constexpr int bucketSizeBits = 5;
    static constexpr int bucketSize = 32;
    static constexpr int tileSizeBits = 4;

    virtual ~ICollisionLayer() = default;

    virtual std::int32_t BucketsW() const = 0;
    virtual std::int32_t BucketsH() const = 0;
    // The bucket at index x + y × BucketsW(); the index lies inside the grid.
    virtual CollisionBucket* GetBucketByIndex(std::int32_t index) = 0;
    // True when the tile at (tileX, tileY) lies inside the tile grid, its walls' categories meet
    // collideWith and it is marked as a place no body may stay in.
    virtual bool IsPhysicsIllegal(std::int32_t tileX, std::int32_t tileY, CollisionMask collideWith) const = 0;
    // A hint that IsPhysicsIllegal will soon be asked about the tile: a layer may start fetching
    // it from memory. Coordinates may lie outside the grid.
    virtual void PrefetchTile(std::int32_t, std::int32_t) const {}

    // None outside the grid.
    CollisionBucket* GetBucket(std::int32_t bucketX, std::int32_t bucketY)
    {
        if (bucketX < 0 || bucketY < 0 || bucketX >= BucketsW() || bucketY >= BucketsH())
            return nullptr;
        return GetBucketByIndex(bucketX + bucketY * BucketsW());
    }
    CollisionBucket* GetBucketFromPosition(std::int32_t x, std::int32_t y)
    {
        return GetBucket(x >> bucketSizeBits, y >> bucketSizeBits);
    }
    // Coordinates are truncated; a non-finite position lies outside the grid.
    CollisionBucket* GetBucketFromPosition(Framework::Vector2 position)
    {
        const std::optional<std::int32_t> x = Framework::CheckedCast<std::int32_t>(position.X);
        const std::optional<std::int32_t> y = Framework::CheckedCast<std::int32_t>(position.Y);
        if (!x || !y)
            return nullptr;
        return GetBucketFromPosition(*x, *y);
    }
};

} // namespace Zividuz::Physics
