/*
 * Compares rectangles by their edges, taking the far edge as position plus size.
 */
#include "engine/math/FloatRect.h"

#include <algorithm>

namespace Zividuz::Engine {

FloatRect FloatRect::GetIntersection(const FloatRect& other) const noexcept
{
    const float left = std::max(position.X, other.position.X);
    const float top = std::max(position.Y, other.position.Y);
    const float right = std::min(position.X + size.X, other.position.X + other.size.X);
    const float bottom = std::min(position.Y + size.Y, other.position.Y + other.size.Y);
    // Size is the inner far edge minus the inner near edge: spans 0..4 and 3..9 give 3 and width
    // 1.
    return {left, top, right - left, bottom - top};
}

bool FloatRect::Intersects(const FloatRect& other) const noexcept
{
    // The comparisons are inclusive, so rectangles that only share an edge or corner intersect.
    return position.X <= other.position.X + other.size.X && other.position.X <= position.X + size.X &&
           position.Y <= other.position.Y + other.size.Y && other.position.Y <= position.Y + size.Y;
}

} // namespace Zividuz::Engine
