/*
 * Pulls two points together along a straight line or around a wall corner, and counts the steps
 * under strain. Update casts a ray beside the link; a hit goes to EdgeJoint, which falls back to
 * DirectJoint when no corner is near, and both hand the stretch to the solver of DistanceJoint.
 * The ray and edge queries fill scratch lists owned by the physics system, so their contents must
 * be used before the next query.
 */
#include "physics/joints/StretchableJoint.h"

#include "Color.h"
#include "engine/math/AABB.h"
#include "physics/AABBUtils.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

namespace Zividuz::Physics {

namespace {
constexpr Framework::Color tan{210, 180, 140, 255};
constexpr float tiny = 1e-20f;
} // namespace

StretchableJoint::StretchableJoint(PhysicsSystem* system) : Constraint(system) { Reset(); }

StretchableJoint::StretchableJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, float springCoef,
                                   CollisionMask mask)
    : Constraint(system), a(a), b(b)
{
    ComputeDistance();
    this->springCoef = springCoef;
    this->mask = mask;
}

void StretchableJoint::ComputeDistance()
{
    if (a && b)
        distance = (b->_position - a->_position).Length();
}

void StretchableJoint::Reset()
{
    a = nullptr;
    b = nullptr;
    distance = 0.0f;
    springCoef = 0.0f;
    mask = CollisionMask::NONE;
    lastRaycast = false;
    computeForce = true;
}

// Without a system there is no clock to compare, so the link cannot break.
bool StretchableJoint::IsBreakable() const { return parentSystem && parentSystem->Time() > unbreakableUntil; }

StretchableJoint::Vector2 StretchableJoint::Normal() const
{
    if (!a || !b)
        return {};
    const Vector2 d = b->_position - a->_position;
    const float length = d.Length();
    return length > 0.0f ? d / length : Vector2();
}

float StretchableJoint::CurrentDistance() const
{
    return a && b ? (b->_position - a->_position).Length() : 0.0f;
}

void StretchableJoint::Update()
{
    if (!a || !b || !parentSystem)
        return;
    const float length = (b->_position - a->_position).Length();
    const bool overstretched = length - distance > maxBreakDistance;
    // Odd and even frames look along opposite sides of the link, so two steps in a row cover both.
    const float side = (parentSystem->PhysicsFrame() & 1u) ? -1.0f : 1.0f;
    const Vector2 n = Normal();
    currentOffset = Vector2(-n.Y, n.X) * side * thickness;
    const Engine::Segment ray(a->_position + currentOffset, b->_position + currentOffset);
    std::vector<RaycastResult>& hits = parentSystem->TmpRaycasts();
    const bool hit = parentSystem->ProcessRaycast(ray, mask, RaycastMode::NORMAL, hits, true);
    if (hit) {
        const RaycastResult closest = RaycastResult::ChooseClosest(hits);
        EdgeJoint(closest.point, closest.normal);
    } else if (computeForce) {
        // computeForce gates only this pull; a ray hit acts on the ends regardless.
        DirectJoint();
    }
    // Stored after EdgeJoint, which still needs the previous step's value.
    lastRaycast = hit;
    // A link bent by a wall is strained beyond 14 units of stretch, a free one only beyond 64.
    if (IsBreakable() && ((length - distance > maxBreakDistanceThroughCollision && hit) || overstretched)) {
        // The count is tested before it grows, so the link breaks on the twelfth strained step in
        // a row; one relaxed step starts it over.
        if (stressFrames > maxStressFrames)
            isBroken = true;
        ++stressFrames;
    } else {
        stressFrames = 0;
    }
}

void StretchableJoint::EdgeJoint(Vector2 point, Vector2)
{
    // The solver divides by each mass.
    if (a->mass == 0.0f || b->mass == 0.0f)
        return;
    std::vector<CollisionBucket::Edge>& edges = parentSystem->TmpEdges();
    edges.clear();
    if (ICollisionLayer* layer = parentSystem->ActiveLayer()) {
        const Engine::AABB square(point.X - cornerReach, point.Y - cornerReach, point.X + cornerReach,
                                  point.Y + cornerReach);
        parentSystem->QueryBucketEdges(AABBUtils::GetBucketSpan(square, layer->BucketsW(), layer->BucketsH()), edges);
    }
    const CollisionBucket::Edge* nearest = nullptr;
    float nearestSqr = cornerReach * cornerReach;
    for (const CollisionBucket::Edge& edge : edges) {
        // The bucket query can return edges well outside the reach, so distance decides; a corner
        // exactly 10 away does not count.
        const float sqr = Vector2::DistanceSquared(edge.leftSidePosition, point);
        if (sqr < nearestSqr) {
            nearest = &edge;
            nearestSqr = sqr;
        }
    }
    if (!nearest) {
        DirectJoint();
        return;
    }
    // A link that has just met the wall starts its strain count afresh, because the lower limit
    // now applies.
    if (!lastRaycast)
        stressFrames = 0;
    const Vector2 pivot = nearest->leftSidePosition + nearest->normal * cornerReach;
    const Vector2 dA = pivot - a->_position, dB = b->_position - pivot;
    const float lA = dA.Length(), lB = dB.Length();
    // An end sitting on the pivot keeps its near-zero vector instead of dividing by it, and so
    // gets practically no pull.
    const Vector2 nA = lA < tiny ? dA : dA / lA;
    const Vector2 nB = lB < tiny ? dB : dB / lB;
    // The path over the pivot replaces the straight length. With legs 30 and 40, rest 60 and
    // springCoef 0.2, the target is 2, and the solver scales it again to 0.4.
    DistanceJoint::ComputeEdgeConstraint(nA, nB, *a, *b, springCoef, (lA + lB - distance) * springCoef);
}

void StretchableJoint::DirectJoint()
{
    const Vector2 d = b->_position - a->_position;
    const float length = d.Length();
    if (length < tiny)
        return;
    // Nothing stops a negative stretch, so a link shorter than its rest length pushes its ends
    // apart.
    DistanceJoint::ComputeDistanceConstraint(d / length, *a, *b, springCoef, (length - distance) * springCoef);
}

void StretchableJoint::DrawDebug(float t, IPhysicsDebugDraw& batch)
{
    if (!a || !b)
        return;
    const Vector2 pa = a->Interpolate(t), pb = b->Interpolate(t);
    const Vector2 n = Normal();
    const Vector2 o = Vector2(-n.Y, n.X) * thickness;
    batch.PutLine(pa + o, pb + o, tan, tan);
    batch.PutLine(pa - o, pb - o, tan, tan);
}

} // namespace Zividuz::Physics
