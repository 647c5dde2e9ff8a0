#pragma once
// A directed line segment: walls, ray casts and the geometry tests.
#include "Vector2.h"

namespace Zividuz::Engine {

struct Segment {
    Framework::Vector2 start;
    Framework::Vector2 end;

    constexpr Segment() = default;
    constexpr Segment(Framework::Vector2 start, Framework::Vector2 end) : start(start), end(end) {}

    constexpr Framework::Vector2 Direction() const { return end - start; }
    constexpr bool Equals(const Segment& other) const
    {
        return start.X == other.start.X && start.Y == other.start.Y && end.X == other.end.X && end.Y == other.end.Y;
    }
    // True when other is this segment reversed.
    bool IsSimilar(const Segment& other) const noexcept;
};

} // namespace Zividuz::Engine
