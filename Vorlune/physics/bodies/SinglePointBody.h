#pragma once
#include <vector>

#include "physics/Body.h"
#include "physics/collision/StaticWallCollider.h"

namespace Zividuz::Physics::Bodies {

// A circle on one point: bounces off level walls, lands on one-way platforms only from above, is
// steered by pipe walls, and is the circle of the body-pair rules.
class SinglePointBody : public Body {
public:
    SinglePointBody(PhysicsSystem* system, PhysicalPoint* point, float pointRadius, float raycastRadiusMultiplier,
                    bool receiveForcesWhenStatic, float boxRaycastRadiusMultiplier);
    ~SinglePointBody() override;

    float radius;
    float restitution = 0.5f;
    float sponge = 1.0f;
    float repel = 0.1f;
    float raycastRadiusMultiplier;
    float boxRaycastRadiusMultiplier;
    float wallCollisionVelocityDecay = 0.5f;
    float pipeVelocityChange = 0.2f;
    const bool receiveForcesWhenStatic;

    void AddForce(Vector2 force) override;
    void Reset() override;
    void Prepare() override;
    void PrepareForThreading() override { center->PrepareForThreading(); }
    void Update() override { center->Update(); }
    void ThreadUpdateAABB() override;
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                 Vector2& normal) override;
    bool RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                    Vector2& normal) override;
    bool ContainsPoint(Vector2 point) override;
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

    // The wall pass of the collision thread: contacts with the given walls, their records added
    // to wallCollisions; tmpWallCollisions is scratch space. True when a wall other than a pipe
    // was met.
    bool ComputeWallCollision(const std::vector<StaticWallCollider>& walls, std::vector<WallCollision>& wallCollisions,
                              std::vector<WallCollision>& tmpWallCollisions);

protected:
    void ComputeAABB() override;
    void ReplayHeldChange(HeldChange change, Vector2 value, bool flag) override;

private:
    float OutlineRadius() const { return std::max(radius, radius * raycastRadiusMultiplier); }
    bool BoxRaycast(const Engine::Segment& ray, RaycastMode mode, Vector2& point, Vector2& normal) const;
};

} // namespace Zividuz::Physics::Bodies
