#pragma once
#include "Rectangle.h"

namespace Zividuz::Engine {

class RectangleExtensions {
public:
    // The overlap; a side shorter than 1 becomes 0.
    static Framework::Rectangle GetIntersection(const Framework::Rectangle& r, const Framework::Rectangle& other) noexcept;
};

} // namespace Zividuz::Engine
