#pragma once
#include "Vector2.h"
#include "physics/joints/Constraint.h"

namespace Zividuz::Physics {

class PhysicalPoint;

// Keeps a chain a → b → c near the bend it had when set up, softly and through velocities only:
// c is steered toward where the rest angle and length put it, b the opposite way. Without a, b → c
// is held at a fixed world direction. The joint breaks once the chain bends past breakLimit;
// broken, it still pulls weakly, and only while the chain is bent back past a right angle.
class FuzzyAngleJoint : public Constraint {
public:
    using Vector2 = Framework::Vector2;

    explicit FuzzyAngleJoint(PhysicsSystem* system);
    FuzzyAngleJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, PhysicalPoint* c);

    PhysicalPoint* a = nullptr;
    PhysicalPoint* b = nullptr;
    PhysicalPoint* c = nullptr;
    float hardness = 1.0f;
    float spring = 0.5f;
    bool isBroken = false;
    float distance = 1.0f;
    // The joint breaks when the cosine of the bend falls below this.
    float breakLimit = 1.0f;
    float invDistance = 1.0f;
    Vector2 normalAB;
    Vector2 normalBC;
    // Rest rotation from a → b to b → c as (cos, sin); without a, the rest direction of b → c.
    Vector2 targetAngle;

    float Distance() const { return distance; }
    void SetDistance(float value)
    {
        distance = value;
        invDistance = 1.0f / value;
    }
    Vector2 Normal() const { return normalAB; }
    Vector2 NormalAB() const { return normalAB; }
    Vector2 NormalBC() const { return normalBC; }

    // Takes the present shape as the rest shape.
    void ComputeConstraint();
    void Update() override;
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

    // The strongest pull, before hardness² × spring, of an intact and of a broken joint.
    static constexpr float maxPull = 2.0f;
    static constexpr float maxBrokenPull = 0.5f;
};

} // namespace Zividuz::Physics
