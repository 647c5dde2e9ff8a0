/*
 * Keeps a line on one point in shape and tests rays against it. ComputeExtents turns a normal into
 * extent2D, half of the line, and the box, the ray test and the debug drawing work from that
 * vector and the point. SetRotation refreshes the box afterwards, while ComputeExtents alone
 * leaves it as it was. Rotations that come while the collision pass may run are held and come back
 * through ReplayHeldChange.
 */
#include "physics/bodies/SegmentBody.h"

#include <cmath>

#include "engine/math/EngineMath.h"
#include "physics/AABBUtils.h"
#include "physics/IPhysicsDebugDraw.h"

namespace Zividuz::Physics::Bodies {

using Engine::Segment;

namespace {
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
} // namespace

SegmentBody::SegmentBody(PhysicsSystem* system, PhysicalPoint* point, float extent)
    : Body(system, point, BodyType::SEGMENT_BODY_A), extent(extent)
{
}

SegmentBody::~SegmentBody() { LeaveWorld(); }

void SegmentBody::ComputeExtents(Vector2 value)
{
    // The pass reads the line, a handed-over one as well: while it may run, the change waits
    // with the others.
    if (HeldBackEvenIfHandedOver(HeldChange::KindChange1, value))
        return;
    normal = value;
    extent2D = Vector2(-value.Y * extent, value.X * extent);
}

void SegmentBody::SetRotation(Vector2 value)
{
    if (HeldBack(HeldChange::KindChange0, value))
        return;
    Guard();
    ComputeExtents(value);
    UpdateAABB();
}

void SegmentBody::ReplayHeldChange(HeldChange change, Vector2 value, bool flag)
{
    if (change == HeldChange::KindChange0)
        SetRotation(value);
    else if (change == HeldChange::KindChange1)
        ComputeExtents(value);
    else
        Body::ReplayHeldChange(change, value, flag);
}

void SegmentBody::MoveTo(Vector2 position, Vector2 value)
{
    Guard();
    ComputeExtents(value);
    MoveTo(position);
}

void SegmentBody::TeleportTo(Vector2 position, Vector2 value)
{
    Guard();
    ComputeExtents(value);
    TeleportTo(position);
}

Segment SegmentBody::InterpolateSegment(float lerp) const
{
    const Vector2 c = center->Interpolate(lerp);
    return Segment(c + extent2D, c - extent2D);
}

void SegmentBody::AddForce(Vector2 f)
{
    if (!isDynamic)
        return;
    Guard();
    center->AddForce(f);
}

void SegmentBody::Update()
{
    center->Update();
    UpdateAABB();
}

void SegmentBody::ComputeAABB()
{
    // Twice the half line is its full size, and the added 4 keeps the box of a level or upright
    // line from being flat: (10, 0) gives 24 by 4.
    AABBUtils::Update(aabb, *center, std::fabs(2.0f * extent2D.X) + 4.0f, std::fabs(2.0f * extent2D.Y) + 4.0f);
}

void SegmentBody::ThreadUpdateAABB()
{
    AABBUtils::ThreadUpdate(aabb, *center, std::fabs(2.0f * extent2D.X) + 8.0f, std::fabs(2.0f * extent2D.Y) + 4.0f);
}

bool SegmentBody::Raycast(const Segment& ray, Vector2& point, Vector2& outNormal)
{
    const Vector2 c = center->_position;
    // A double-sided line turns its orientation towards each ray; the crossing test is one-sided.
    const float g = isDoubleSided ? -Sign(Vector2::Dot(normal, ray.end - ray.start)) : 1.0f;
    // Set before the test, so it is written on a miss too. On a double-sided line with normal (0,
    // -1), a ray along (0, -5) makes g -1, and the result (0, 1) faces the ray.
    outNormal = normal * g;
    const Segment line(c - extent2D * g, c + extent2D * g);
    return Engine::EngineMath::SegmentIntersection(ray, line, point);
}

bool SegmentBody::Raycast(const Segment& ray, RaycastMode, Vector2, Vector2& point, Vector2& outNormal)
{
    return Raycast(ray, point, outNormal);
}

bool SegmentBody::RaycastBox(const Segment& ray, RaycastMode, Vector2, Vector2& point, Vector2& outNormal)
{
    return Raycast(ray, point, outNormal);
}

void SegmentBody::DrawDebug(float updateLerp, IPhysicsDebugDraw& batch)
{
    const Segment s = InterpolateSegment(updateLerp);
    const auto white = Framework::Color::White();
    DrawBuckets(batch);
    AABBUtils::DrawDebug(aabb, batch);
    batch.PutLine(s.start, s.end, white, white);
    const Vector2 middle = (s.start + s.end) * 0.5f;
    for (Vector2 at : {s.start, middle, s.end})
        batch.PutLine(at, at - normal * 4.0f, white, white);
}

} // namespace Zividuz::Physics::Bodies
