#pragma once
// What the camera asks of the running level and its chambers. The level model implements it;
// tests use a small grid of chambers.
#include "engine/math/AABB.h"

#include "Vector2.h"

namespace Zividuz::Engine {

// A chamber's margins in the order left, right, up, down (its level properties "MarginL",
// "MarginR", "MarginU", "MarginD"; 0 when absent). A positive margin lets the view reach past
// the chamber's box on that side.
struct ChamberMargin {
    float left = 0.0f;
    float right = 0.0f;
    float up = 0.0f;
    float down = 0.0f;
};

class ICameraChamber {
public:
    virtual ~ICameraChamber() = default;
    // The chamber's box in world pixels (its `aabb`).
    virtual const AABB& Bounds() const = 0;
    virtual ChamberMargin Margin() const = 0;
    // Makes the chamber the live one.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // Objects of the other chambers that intersect this one move over to it.
    virtual void TakeOverIntersectingObjects() = 0;
};

class ICameraLevel {
public:
    virtual ~ICameraLevel() = default;
    // The chamber whose box holds the position (edges included), or null.
    virtual ICameraChamber* GetChamber(Framework::Vector2 position) = 0;
};

} // namespace Zividuz::Engine
