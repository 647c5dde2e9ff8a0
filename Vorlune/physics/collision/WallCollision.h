#pragma once
#include <cmath>

#include "Vector2.h"

namespace Zividuz::Physics {

class Body;

// One contact between a body and a level wall.
struct WallCollision {
    using Vector2 = Framework::Vector2;

    Body* body = nullptr;
    Vector2 offset;
    Vector2 point;
    Vector2 normal;
    Vector2 reflection;
    Vector2 velocity;
    float distance = 0.0f; // orders several contacts of one body

    WallCollision() = default;
    WallCollision(Body* body, Vector2 offset, Vector2 point, Vector2 normal, Vector2 reflection, float distance)
        : body(body), offset(offset), point(point), normal(normal), reflection(reflection), distance(distance)
    {
    }

    static bool comparison(const WallCollision& a, const WallCollision& b) { return a.distance < b.distance; }
    static int DoComparison(const WallCollision& a, const WallCollision& b)
    {
        return a.distance < b.distance ? -1 : (b.distance < a.distance ? 1 : 0);
    }
    int CompareTo(const WallCollision& other) const { return DoComparison(*this, other); }

    // All values, two NaN distances counting as equal; the body is not compared.
    friend bool operator==(const WallCollision& x, const WallCollision& y)
    {
        const bool sameDistance = x.distance == y.distance || (std::isnan(x.distance) && std::isnan(y.distance));
        return x.offset == y.offset && x.normal == y.normal && x.point == y.point && x.reflection == y.reflection &&
               x.velocity == y.velocity && sameDistance;
    }
};

} // namespace Zividuz::Physics
