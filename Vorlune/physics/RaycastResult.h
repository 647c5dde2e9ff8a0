#pragma once
#include <span>

#include "Vector2.h"

namespace Zividuz::Physics {

class Body;

// One ray hit: the point, the surface normal there, the squared distance from the ray's start
// and the body hit (null for a level wall).
struct RaycastResult {
    using Vector2 = Framework::Vector2;

    Vector2 point;
    Vector2 normal;
    float sqrDistance = 0.0f;
    Body* body = nullptr;

    static bool comparison(const RaycastResult& a, const RaycastResult& b) { return a.sqrDistance < b.sqrDistance; }
    int CompareTo(const RaycastResult& other) const
    {
        return sqrDistance < other.sqrDistance ? -1 : (other.sqrDistance < sqrDistance ? 1 : 0);
    }
    // Two NaN distances count as equal; the body by identity.
    bool Equals(const RaycastResult& other) const;
    friend bool operator==(const RaycastResult& a, const RaycastResult& b) { return a.Equals(b); }

    // The nearest entry (the first of equally near ones); an all-zero result for none.
    static RaycastResult ChooseClosest(std::span<const RaycastResult> results);
};

} // namespace Zividuz::Physics
