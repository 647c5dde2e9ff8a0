#pragma once
#include "Vector2.h"
#include "engine/math/AABB.h"
#include "engine/math/Segment.h"
#include "physics/CollisionMask.h"

namespace Zividuz::Physics {

// One straight level wall. Its solid side lies behind the normal.
struct StaticWallCollider {
    using Vector2 = Framework::Vector2;

    CollisionMask mask = CollisionMask::NONE;
    Engine::AABB aabb{};
    Engine::Segment segment{};
    Vector2 normal;
    Vector2 slopes;

    StaticWallCollider() = default;
    // The segment is moved by offset; the box is the segment's, grown by 0.01 on every side.
    StaticWallCollider(const Engine::Segment& s, Vector2 offset, CollisionMask mask);

    // (d.y, -d.x) for the wall's unit direction d: a wall running left to right faces up.
    Vector2 GetNormal() const;

    Vector2 Start() const { return segment.start; }
    Vector2 End() const { return segment.end; }
    // Moving an end turns the normal; the box and the slopes keep their values.
    void SetStart(Vector2 value);
    void SetEnd(Vector2 value);
    Vector2 Slopes() const { return slopes; }
    const Engine::Segment& Segment() const { return segment; }
    Vector2 Normal() const { return normal; }
    const Engine::AABB& AABB() const { return aabb; }

    // Mask, both ends and the normal; not the box or the slopes.
    friend bool operator==(const StaticWallCollider& a, const StaticWallCollider& b)
    {
        return a.mask == b.mask && a.segment.start == b.segment.start && a.segment.end == b.segment.end &&
               a.normal == b.normal;
    }
};

} // namespace Zividuz::Physics
