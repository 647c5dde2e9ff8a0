/*
 * Describes a block of grid cells by its first and last column and row.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Zividuz::Physics {

// An inclusive rectangle of bucket coordinates; min > max is empty.
struct BucketSpan {
    // The default span is the single bucket (0, 0), not an empty one.
    std::int32_t minX = 0;
    std::int32_t maxX = 0;
    std::int32_t minY = 0;
    std::int32_t maxY = 0;

    // A maximum of -1 ends an inclusive loop before its first pass.
    static constexpr BucketSpan None() { return {0, -1, 0, -1}; }
    constexpr bool IsEmpty() const { return minX > maxX || minY > maxY; }

    friend constexpr bool operator==(const BucketSpan&, const BucketSpan&) = default;

    std::size_t GetHashCode() const
    {
        // Takes the same four fields as the comparison, so equal spans hash alike.
        std::size_t h = std::hash<std::int32_t>()(minX);
        for (std::int32_t v : {maxX, minY, maxY})
            h = h * 31 + std::hash<std::int32_t>()(v);
        return h;
    }
};

} // namespace Zividuz::Physics
