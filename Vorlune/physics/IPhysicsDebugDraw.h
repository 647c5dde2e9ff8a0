#pragma once
#include "Color.h"
#include "Vector2.h"

namespace Zividuz::Physics {

// The lines and rectangles the physics debug views draw; the pixel batch implements it.
class IPhysicsDebugDraw {
public:
    virtual ~IPhysicsDebugDraw() = default;
    // A one-pixel line in world pixels, its colour fading from the first to the second.
    virtual void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colorA, Framework::Color colorB) = 0;
    // A rectangle outline with the same colour at all four corners.
    virtual void PutRect(float x, float y, float width, float height, Framework::Color color) = 0;
};

} // namespace Zividuz::Physics
