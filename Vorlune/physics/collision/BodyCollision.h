#pragma once
#include "Vector2.h"

namespace Zividuz::Physics {

class Body;

// One contact between two bodies, addressed to a.
struct BodyCollision {
    using Vector2 = Framework::Vector2;

    Body* a = nullptr;
    Body* b = nullptr;
    Vector2 positionDifference; // b's point position minus a's at the contact
    Vector2 velocityDifference; // b's point velocity minus a's before the contact was resolved

    BodyCollision() = default;
    BodyCollision(Body* a, Body* b, Vector2 velocityDifference, Vector2 positionDifference)
        : a(a), b(b), positionDifference(positionDifference), velocityDifference(velocityDifference)
    {
    }

    // a's point position plus the difference: reads a's point through its guard.
    Vector2 ImpactPoint() const;
    // The record as b sees it.
    BodyCollision Reversed() const { return {b, a, -velocityDifference, -positionDifference}; }

    friend bool operator==(const BodyCollision&, const BodyCollision&) = default;
};

} // namespace Zividuz::Physics
