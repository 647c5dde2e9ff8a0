#pragma once
#include "engine/math/Segment.h"
#include "physics/Body.h"

namespace Zividuz::Physics::Bodies {

// A straight line on one point, running across its normal: a thin barrier that circles and
// boxes collide with and rays hit. It never meets walls, water or another segment, and is
// never pushed by what hits it.
class SegmentBody : public Body {
public:
    SegmentBody(PhysicsSystem* system, PhysicalPoint* point, float extent);
    ~SegmentBody() override;

    float extent;
    Vector2 normal{1.0f, 0.0f};
    float sponge = 1.0f;
    bool isDoubleSided = false;
    // Half the line: (-normal.y × extent, normal.x × extent); zero until a rotation is set.
    Vector2 extent2D;

    void ComputeExtents(Vector2 value);
    void SetRotation(Vector2 value);
    using Body::MoveTo;
    using Body::TeleportTo;
    void MoveTo(Vector2 position, Vector2 value);
    void TeleportTo(Vector2 position, Vector2 value);
    // The line at the display position interpolated by lerp.
    Engine::Segment InterpolateSegment(float lerp) const;

    void AddForce(Vector2 f) override;
    bool ContainsPoint(Vector2) override { return false; }
    void Reset() override {}
    void Prepare() override { center->Prepare(); }
    void PrepareForThreading() override { center->PrepareForThreading(); }
    void Update() override;
    void ThreadUpdateAABB() override;
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                 Vector2& normal) override;
    bool RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                    Vector2& normal) override;
    bool Raycast(const Engine::Segment& ray, Vector2& point, Vector2& normal);
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

protected:
    void ComputeAABB() override;
    void ReplayHeldChange(HeldChange change, Vector2 value, bool flag) override;
};

} // namespace Zividuz::Physics::Bodies
