/*
 * Measures the span between two points and corrects its error through a solver that other joints
 * can call too. Update stores the length and direction it found, then passes length minus rest
 * length on, so a stretched joint pulls together and a short one pushes apart. Without both ends
 * nothing is measured, corrected or drawn.
 */
#include "physics/joints/DistanceJoint.h"

#include <cmath>

#include "Color.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"

namespace Zividuz::Physics {

namespace {
constexpr Framework::Color darkBlue{0, 0, 139, 255};
}

DistanceJoint::DistanceJoint(PhysicsSystem* system) : Constraint(system) {}

DistanceJoint::DistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b) : Constraint(system), a(a), b(b)
{
    ComputeDistances();
}

DistanceJoint::DistanceJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, float distance)
    : Constraint(system), a(a), b(b)
{
    if (distance < 0.0f)
        ComputeDistances();
    else
        SetDistance(distance);
}

void DistanceJoint::ComputeDistances()
{
    if (!a || !b)
        return;
    SetDistance((b->_position - a->_position).Length());
}

void DistanceJoint::ComputeEdgeConstraint(Vector2 nA, Vector2 nB, PhysicalPoint& a, PhysicalPoint& b, float hardness,
                                          float target)
{
    const float ma = a.mass, mb = b.mass;
    const float w = 1.0f / (ma + mb);
    const float c = hardness * target;
    // With masses 1 and 3 and c = 4, a moves 3 along nA and b moves 1 against nB.
    a._position += nA * (mb * w * c);
    b._position -= nB * (ma * w * c);
    const float va = Vector2::Dot(a._velocity, nA);
    const float vb = Vector2::Dot(b._velocity, nB);
    const float common = ma * w * va + mb * w * vb;
    const float mu = ma * mb * w;
    // The last term reduces to mb * w * c, the same amount a's position moved, so the correction
    // also stays in the velocity.
    a._velocity += nA * (common - va) + nA * ((1.0f / ma) * mu * c);
    b._velocity += nB * (common - vb) - nB * ((1.0f / mb) * mu * c);
}

void DistanceJoint::Update()
{
    if (!a || !b)
        return;
    const Vector2 d = b->_position - a->_position;
    currentLength = d.Length();
    // Coinciding ends have no direction to correct along, so the joint keeps a fixed unit normal
    // and skips this step.
    if (!std::isfinite(1.0f / currentLength)) {
        normal = Vector2(0.0f, 1.0f);
        return;
    }
    normal = d / currentLength;
    ComputeDistanceConstraint(normal, *a, *b, hardness, currentLength - distance);
}

void DistanceJoint::DrawDebug(float t, IPhysicsDebugDraw& batch)
{
    if (!a || !b)
        return;
    batch.PutLine(a->Interpolate(t), b->Interpolate(t), darkBlue, darkBlue);
}

} // namespace Zividuz::Physics
