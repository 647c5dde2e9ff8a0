/*
 * Computes axis-aligned boxes around points, circles, pies and rectangles, and tests, combines and
 * moves them. A box is four floats, with y growing from minY to maxY. Clear sets an inside-out box
 * that UpdateIteration and UpdateAdd can grow from, while the Update overloads replace the box
 * outright. Edges count as inside, so boxes that merely touch overlap.
 */
#include "engine/math/AABB.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include "engine/math/FloatRect.h"
#include "NumericCast.h"
#include "engine/math/Vector2Extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Engine {

using Framework::Vector2;

// Infinite limits the wrong way round act as a neutral start: the first finite point added sets
// all four sides, and adding a cleared box to another changes nothing.
void AABB::Clear() noexcept
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    minX = inf;
    minY = inf;
    maxX = -inf;
    maxY = -inf;
}

// The tests are independent rather than else-if because the first point after Clear must set both
// the minimum and the maximum.
void AABB::UpdateIteration(float x, float y) noexcept
{
    if (x < minX)
        minX = x;
    if (x > maxX)
        maxX = x;
    if (y < minY)
        minY = y;
    if (y > maxY)
        maxY = y;
}

void AABB::UpdateAdd(const AABB& other) noexcept
{
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

void AABB::Update(Vector2 point, float radius) noexcept
{
    minX = point.X - radius;
    minY = point.Y - radius;
    maxX = point.X + radius;
    maxY = point.Y + radius;
}

// The point is the centre here: (10, 10) with width 4 and height 2 gives x from 8 to 12 and y from
// 9 to 11.
void AABB::Update(Vector2 point, float width, float height) noexcept
{
    minX = point.X - width * 0.5f;
    minY = point.Y - height * 0.5f;
    maxX = point.X + width * 0.5f;
    maxY = point.Y + height * 0.5f;
}

// Starts from the centre and the two arc ends, then pushes a side out to the full radius where the
// arc passes that axis. The directions are expected to have unit length, and the pie runs from
// pieStart to pieEnd in the direction of positive cross product. From (0.6, -0.8) to (0.6, 0.8)
// the arc crosses the positive x axis, so maxX becomes pos.X + radius instead of pos.X + 0.6 *
// radius.
void AABB::Update(Vector2 pos, float radius, Vector2 pieStart, Vector2 pieEnd) noexcept
{
    const Vector2 s = pieStart * radius;
    const Vector2 e = pieEnd * radius;
    Clear();
    UpdateIteration(pos.X, pos.Y);
    UpdateIteration(pos.X + s.X, pos.Y + s.Y);
    UpdateIteration(pos.X + e.X, pos.Y + e.Y);
    if (Vector2Extensions::Cross(pieStart, pieEnd) >= 0.0f) {
        // At most a half turn: an axis extreme is inside only when the arc crosses that axis.
        if (s.Y < 0.0f && e.Y > 0.0f)
            maxX = pos.X + radius;
        else if (s.Y > 0.0f && e.Y < 0.0f)
            minX = pos.X - radius;
        if (s.X < 0.0f && e.X > 0.0f)
            minY = pos.Y - radius;
        else if (s.X > 0.0f && e.X < 0.0f)
            maxY = pos.Y + radius;
    } else {
        // More than a half turn: an extreme is inside when either end lies on its side.
        if (s.Y < 0.0f || e.Y > 0.0f)
            maxX = pos.X + radius;
        if (s.Y > 0.0f || e.Y < 0.0f)
            minX = pos.X - radius;
        if (s.X < 0.0f || e.X > 0.0f)
            minY = pos.Y - radius;
        if (s.X > 0.0f || e.X < 0.0f)
            maxY = pos.Y + radius;
    }
}

void AABB::Update(const Framework::Rectangle& rect) noexcept
{
    minX = static_cast<float>(rect.X);
    minY = static_cast<float>(rect.Y);
    // Added in 64 bits because X + Width can exceed the int32 range.
    maxX = static_cast<float>(static_cast<int64_t>(rect.X) + rect.Width);
    maxY = static_cast<float>(static_cast<int64_t>(rect.Y) + rect.Height);
}

void AABB::Update(const FloatRect& rect) noexcept
{
    minX = rect.position.X;
    minY = rect.position.Y;
    maxX = rect.position.X + rect.size.X;
    maxY = rect.position.Y + rect.size.Y;
}

void AABB::Update(const FloatRect& rect, Vector2 direction) noexcept
{
    Update(rect, direction, Vector2(0.5f, 0.5f), false);
}

// Bounds a rotated rectangle, direction being the unit vector of its turned x axis. Unless the
// origin is absolute, it is a fraction of the size, and rect.position is where that pivot lies,
// not the corner. An absolute origin is used directly as the centre, and rect.position plays no
// part.
void AABB::Update(const FloatRect& rect, Vector2 direction, Vector2 origin, bool originIsAbsolute) noexcept
{
    const float hw = rect.size.X * 0.5f;
    const float hh = rect.size.Y * 0.5f;
    // The larger of |a + b| and |a - b| is the reach of the farthest corner. A 4 by 2 rectangle
    // turned to (0, 1) has ex = 1 and ey = 2, so its width and height swap.
    const float ex = std::max(std::fabs(hw * direction.X + hh * direction.Y), std::fabs(hw * direction.X - hh * direction.Y));
    const float ey = std::max(std::fabs(hw * direction.Y - hh * direction.X), std::fabs(hw * direction.Y + hh * direction.X));
    Vector2 centre = origin;
    if (!originIsAbsolute) {
        // Offset from the pivot to the centre before rotation: zero for an origin of 0.5, half the
        // size for an origin of 0.
        const float cx = hw - origin.X * rect.size.X;
        const float cy = hh - origin.Y * rect.size.Y;
        centre = rect.position + Vector2(direction.X * cx - direction.Y * cy, direction.X * cy + direction.Y * cx);
    }
    minX = centre.X - ex;
    minY = centre.Y - ey;
    maxX = centre.X + ex;
    maxY = centre.Y + ey;
}

// A negative extent shrinks the box, and nothing stops the sides from passing each other.
void AABB::Extend(float extent) noexcept
{
    minX -= extent;
    minY -= extent;
    maxX += extent;
    maxY += extent;
}

bool AABB::Overlaps(const AABB& other) const noexcept
{
    return other.maxX >= minX && maxX >= other.minX && minY <= other.maxY && maxY >= other.minY;
}

bool AABB::Overlaps(const FloatRect& rect) const noexcept
{
    const float x = rect.position.X, y = rect.position.Y;
    return minX <= x + rect.size.X && x <= maxX && minY <= y + rect.size.Y && y <= maxY;
}

bool AABB::Overlaps(const Framework::Rectangle& rect) const noexcept
{
    const float x = static_cast<float>(rect.X), y = static_cast<float>(rect.Y);
    const float r = static_cast<float>(static_cast<int64_t>(rect.X) + rect.Width);
    const float b = static_cast<float>(static_cast<int64_t>(rect.Y) + rect.Height);
    return minX <= r && x <= maxX && minY <= b && y <= maxY;
}

bool AABB::Contains(Vector2 point) const noexcept
{
    return minX <= point.X && point.X <= maxX && minY <= point.Y && point.Y <= maxY;
}

bool AABB::Contains(Vector2 point, float extent) const noexcept
{
    return minX - extent <= point.X && point.X <= maxX + extent && minY - extent <= point.Y && point.Y <= maxY + extent;
}

// The upper limit is applied last, so it wins when the margin exceeds half the box: for 0 to 10
// and a margin of 6, any finite input gives 4.
Vector2 AABB::ClipVector(Vector2 vector, float margin) const noexcept
{
    return {std::min(maxX - margin, std::max(minX + margin, vector.X)),
            std::min(maxY - margin, std::max(minY + margin, vector.Y))};
}

AABB AABB::GetIntersection(const AABB& other) const noexcept
{
    AABB r;
    r.minX = std::max(minX, other.minX);
    r.minY = std::max(minY, other.minY);
    // Raising the maximum to the minimum gives separate boxes a zero size instead of a negative
    // one: 0 to 2 against 5 to 8 yields 5 to 5. Testing the result for zero size cannot tell this
    // from boxes that touch.
    r.maxX = std::max(r.minX, std::min(maxX, other.maxX));
    r.maxY = std::max(r.minY, std::min(maxY, other.maxY));
    return r;
}

Framework::Rectangle AABB::GetIntersection(const Framework::Rectangle& other) const noexcept
{
    const float x = std::max(minX, static_cast<float>(other.X));
    const float y = std::max(minY, static_cast<float>(other.Y));
    const float r = std::min(maxX, static_cast<float>(static_cast<int64_t>(other.X) + other.Width));
    const float b = std::min(maxY, static_cast<float>(static_cast<int64_t>(other.Y) + other.Height));
    return {Framework::SaturatingCast<int32_t>(x), Framework::SaturatingCast<int32_t>(y),
            Framework::SaturatingCast<int32_t>(std::max(0.0f, r - x)),
            Framework::SaturatingCast<int32_t>(std::max(0.0f, b - y))};
}

// Exact comparison without tolerance; a box holding a NaN does not even equal itself.
bool AABB::Equals(const AABB& other) const noexcept
{
    return minX == other.minX && minY == other.minY && maxX == other.maxX && maxY == other.maxY;
}

void AABB::MoveHorizontally(float x) noexcept
{
    minX += x;
    maxX += x;
}

void AABB::MoveVertically(float y) noexcept
{
    minY += y;
    maxY += y;
}

AABB operator+(AABB box, Vector2 p) noexcept
{
    return {box.minX + p.X, box.minY + p.Y, box.maxX + p.X, box.maxY + p.Y};
}

AABB operator-(AABB box, Vector2 p) noexcept
{
    return {box.minX - p.X, box.minY - p.Y, box.maxX - p.X, box.maxY - p.Y};
}

void DescribeType(Reflection::TypeBuilder<AABB>& type)
{
    type.Name("Zividuz.Engine.AABB", vorluneModule);
    type.Field("minX", &AABB::minX);
    type.Field("minY", &AABB::minY);
    type.Field("maxX", &AABB::maxX);
    type.Field("maxY", &AABB::maxY);
}

} // namespace Zividuz::Engine
