/*
 * Intersects integer rectangles by taking the larger near edges and the smaller far edges, then
 * subtracting.
 */
#include "engine/math/RectangleExtensions.h"

#include <algorithm>
#include <cstdint>

namespace Zividuz::Engine {

Framework::Rectangle RectangleExtensions::GetIntersection(const Framework::Rectangle& r, const Framework::Rectangle& other) noexcept
{
    // Edges in 64 bits: a rectangle near the integer limits must not overflow.
    const int64_t x = std::max(r.X, other.X);
    const int64_t y = std::max(r.Y, other.Y);
    int64_t width = std::min(int64_t{r.X} + r.Width, int64_t{other.X} + other.Width) - x;
    int64_t height = std::min(int64_t{r.Y} + r.Height, int64_t{other.Y} + other.Height) - y;
    if (width < 1)
        width = 0;
    if (height < 1)
        height = 0;
    // The casts lose nothing: x and y are input values, and neither side exceeds the smaller input
    // side. An empty result keeps this x and y.
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

} // namespace Zividuz::Engine
