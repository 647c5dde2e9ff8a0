#pragma once
#include <cstdint>

#include "Vector2.h"
#include "physics/CollisionMask.h"
#include "physics/joints/Constraint.h"

namespace Zividuz::Physics {

class PhysicalPoint;

// An elastic link that knows about level walls: each step it casts a ray beside the link, and
// when the ray meets a wall near a wall corner the link wraps around that corner; otherwise it
// pulls straight. Too many overstretched steps in a row mark it broken; the owner decides what
// that means.
class StretchableJoint : public Constraint {
public:
    using Vector2 = Framework::Vector2;

    struct MidPoint {
        Vector2 position;
        Vector2 normal;
        float crossProduct = 0.0f;
        MidPoint() = default;
        MidPoint(Vector2 position, Vector2 normal, float crossProduct)
            : position(position), normal(normal), crossProduct(crossProduct)
        {
        }
        friend bool operator==(const MidPoint&, const MidPoint&) = default;
    };

    static constexpr float thickness = 4.0f;
    static constexpr std::int32_t maxStressFrames = 10;
    static constexpr float maxBreakDistance = 64.0f;
    static constexpr float maxBreakDistanceThroughCollision = 14.0f;
    static constexpr std::int32_t maxMidPoints = 0;
    // Game time before any the game can have.
    static constexpr double neverBreakableBefore = -922337203685.4775;
    // How far from a ray hit a wall corner is looked for, and how far off the corner the link
    // bends around it.
    static constexpr float cornerReach = 10.0f;

    // For pooled joints configured later: inert until given ends and stiffness.
    explicit StretchableJoint(PhysicsSystem* system);
    StretchableJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, float springCoef, CollisionMask mask);

    PhysicalPoint* a = nullptr;
    PhysicalPoint* b = nullptr;
    // The owner's, never read by the joint.
    void* userData = nullptr;
    float springCoef = 0.2f;
    double unbreakableUntil = neverBreakableBefore;
    bool isBroken = false;
    std::int32_t stressFrames = 0;
    bool lastRaycast = false;
    bool computeForce = true;
    float distance = 0.0f;
    CollisionMask mask = CollisionMask::NONE;
    Vector2 currentOffset;

    void ComputeDistance();
    // Makes a pooled joint inert; the broken state, stress count, owner data and offset stay.
    void Reset();
    bool IsBreakable() const;
    // Unit direction from a to b; zero when the ends coincide.
    Vector2 Normal() const;
    float CurrentDistance() const;
    Vector2 CurrentOffset() const { return currentOffset; }

    void Update() override;
    // Pulls both ends toward a pivot off the wall corner nearest the hit point, or straight when
    // there is no corner within reach.
    void EdgeJoint(Vector2 point, Vector2 normal);
    void DirectJoint();
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;
};

} // namespace Zividuz::Physics
