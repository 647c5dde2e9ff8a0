#pragma once
// A rectangle by top-left corner and size.
#include "engine/math/AABB.h"
#include "Vector2.h"

namespace Zividuz::Engine {

struct FloatRect {
    Framework::Vector2 position;
    Framework::Vector2 size;

    constexpr FloatRect() = default;
    constexpr FloatRect(Framework::Vector2 lt, Framework::Vector2 s) : position(lt), size(s) {}
    constexpr FloatRect(float x, float y, float sx, float sy) : position(x, y), size(sx, sy) {}
    constexpr explicit FloatRect(const AABB& box)
        : position(box.minX, box.minY), size(box.maxX - box.minX, box.maxY - box.minY)
    {
    }
    constexpr explicit operator AABB() const
    {
        return {position.X, position.Y, position.X + size.X, position.Y + size.Y};
    }

    // A disjoint pair gives a negative width or height.
    FloatRect GetIntersection(const FloatRect& other) const noexcept;
    bool Intersects(const FloatRect& other) const noexcept;
};

} // namespace Zividuz::Engine
