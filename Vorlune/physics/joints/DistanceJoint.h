#pragma once
#include "Vector2.h"
#include "physics/joints/Constraint.h"

namespace Zividuz::Physics {

class PhysicalPoint;

// Keeps two points at a rest length, correcting positions and velocities along the joint.
class DistanceJoint : public Constraint {
public:
    using Vector2 = Framework::Vector2;

    explicit DistanceJoint(PhysicsSystem* system);
    DistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b);
    // A negative distance takes the points' present distance.
    DistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, float distance);

    PhysicalPoint* a = nullptr;
    PhysicalPoint* b = nullptr;
    float hardness = 1.0f;
    float distance = 1.0f;
    float invDistance = 1.0f;
    float currentLength = 0.0f;
    Vector2 normal;

    float Distance() const { return distance; }
    void SetDistance(float value)
    {
        distance = value;
        invDistance = 1.0f / value;
    }
    Vector2 Normal() const { return normal; }
    // The stretch ratio measured by the last Update.
    float Scale() const { return currentLength * invDistance; }

    void ComputeDistances();
    void Update() override;
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

    // Moves a along nA and b against nB by the share of hardness × target each one's partner's
    // mass gives it, and makes their speeds along the joint equal to the mass-weighted common
    // speed (momentum along the joint is kept). Points need positive masses.
    static void ComputeEdgeConstraint(Vector2 normalA, Vector2 normalB, PhysicalPoint& a, PhysicalPoint& b,
                                      float hardness, float target);
    static void ComputeDistanceConstraint(Vector2 normal, PhysicalPoint& a, PhysicalPoint& b, float hardness,
                                          float target)
    {
        ComputeEdgeConstraint(normal, normal, a, b, hardness, target);
    }
};

} // namespace Zividuz::Physics
