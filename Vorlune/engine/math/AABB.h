#pragma once
// Axis-aligned bounding box of objects, bodies, lights and chambers. An empty box has
// min = +infinity and max = -infinity, so growing it by any point yields that point.
#include "Rectangle.h"
#include "Vector2.h"
#include "Vector4.h"

namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Engine {

struct FloatRect;

struct AABB {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    constexpr AABB() = default;
    constexpr AABB(float minX, float minY, float maxX, float maxY) : minX(minX), minY(minY), maxX(maxX), maxY(maxY) {}

    float Width() const noexcept { return maxX - minX; }
    float Height() const noexcept { return maxY - minY; }

    void Clear() noexcept;
    void UpdateIteration(float x, float y) noexcept;
    void UpdateAdd(const AABB& other) noexcept;
    void Update(Framework::Vector2 point, float radius) noexcept;
    void Update(Framework::Vector2 point, float width, float height) noexcept;
    // The circular sector from unit vector pieStart to unit vector pieEnd.
    void Update(Framework::Vector2 pos, float radius, Framework::Vector2 pieStart, Framework::Vector2 pieEnd) noexcept;
    void Update(const Framework::Rectangle& rect) noexcept;
    void Update(const FloatRect& rect) noexcept;
    // The rectangle turned by the unit vector direction about its own position.
    void Update(const FloatRect& rect, Framework::Vector2 direction) noexcept;
    // origin is the pivot: absolute, or a fraction of the size.
    void Update(const FloatRect& rect, Framework::Vector2 direction, Framework::Vector2 origin, bool originIsAbsolute) noexcept;
    void Extend(float extent) noexcept;

    // Touching boxes overlap.
    bool Overlaps(const AABB& other) const noexcept;
    bool Overlaps(const FloatRect& rect) const noexcept;
    bool Overlaps(const Framework::Rectangle& rect) const noexcept;
    bool Contains(Framework::Vector2 point) const noexcept;
    bool Contains(Framework::Vector2 point, float extent) const noexcept;
    Framework::Vector2 ClipVector(Framework::Vector2 vector, float margin) const noexcept;
    // Disjoint boxes give zero width or height, never a negative one.
    AABB GetIntersection(const AABB& other) const noexcept;
    Framework::Rectangle GetIntersection(const Framework::Rectangle& other) const noexcept;
    Framework::Vector4 ToVector4() const noexcept { return {minX, minY, maxX, maxY}; }
    bool Equals(const AABB& other) const noexcept;

    void MoveHorizontally(float x) noexcept;
    void MoveVertically(float y) noexcept;
};

AABB operator+(AABB box, Framework::Vector2 p) noexcept;
AABB operator-(AABB box, Framework::Vector2 p) noexcept;

void DescribeType(Reflection::TypeBuilder<AABB>& type);

} // namespace Zividuz::Engine
