/*
 * Pushes a circle out of the walls it overlaps and answers ray and point queries around it.
 * ComputeWallCollision gathers contacts at the position the body has on entry, sorts them, sums
 * one correction and moves the body at the end; pipe contacts change the velocity at once. Ray and
 * point queries scale the radius by their own multipliers, so they can differ from the circle that
 * meets walls. The wall pass discards walls by the box, which must be up to date by then.
 */
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>

#include "engine/math/EngineMath.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "physics/AABBUtils.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/bodies/WallContacts.h"

namespace Zividuz::Physics::Bodies {

using Engine::EngineMath;

SinglePointBody::SinglePointBody(PhysicsSystem* system, PhysicalPoint* point, float pointRadius,
                                 float raycastRadiusMultiplier, bool receiveForcesWhenStatic,
                                 float boxRaycastRadiusMultiplier)
    : Body(system, point, BodyType::SINGLE_POINT_BODY_A),
      radius(pointRadius),
      raycastRadiusMultiplier(raycastRadiusMultiplier),
      boxRaycastRadiusMultiplier(boxRaycastRadiusMultiplier),
      receiveForcesWhenStatic(receiveForcesWhenStatic)
{
}

SinglePointBody::~SinglePointBody() { LeaveWorld(); }

void SinglePointBody::AddForce(Vector2 force)
{
    if (!isDynamic && !receiveForcesWhenStatic)
        return;
    Guard();
    center->AddForce(force);
}

void SinglePointBody::Reset()
{
    if (HeldBackEvenIfHandedOver(HeldChange::KindChange0))
        return;
    center->_force = Vector2();
    center->_velocity = Vector2();
}

void SinglePointBody::ReplayHeldChange(HeldChange change, Vector2 value, bool flag)
{
    if (change == HeldChange::KindChange0)
        Reset();
    else
        Body::ReplayHeldChange(change, value, flag);
}

void SinglePointBody::Prepare()
{
    _fluidSubmergence.Clear();
    center->Prepare();
}

void SinglePointBody::ComputeAABB() { AABBUtils::Update(aabb, *center, OutlineRadius()); }

void SinglePointBody::ThreadUpdateAABB() { AABBUtils::ThreadUpdate(aabb, *center, OutlineRadius()); }

bool SinglePointBody::BoxRaycast(const Engine::Segment& ray, RaycastMode mode, Vector2& point, Vector2& normal) const
{
    const float h = boxRaycastRadiusMultiplier * radius;
    const Vector2 p = center->_position;
    return EngineMath::SegmentRectIntersection(ray, p.X - h, p.Y - h, p.X + h, p.Y + h,
                                               HasMode(mode, RaycastMode::INTERSECT_AT_START), point, normal);
}

bool SinglePointBody::Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                              Vector2& normal)
{
    if (HasMode(mode, RaycastMode::BOX_RAYCAST))
        return BoxRaycast(ray, mode, point, normal);
    return EngineMath::SegmentCircleIntersection(ray, rayNormal, center->_position, raycastRadiusMultiplier * radius,
                                                 HasMode(mode, RaycastMode::INTERSECT_AT_START), point, normal);
}

bool SinglePointBody::RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2, Vector2& point,
                                 Vector2& normal)
{
    return BoxRaycast(ray, mode, point, normal);
}

bool SinglePointBody::ContainsPoint(Vector2 point)
{
    const float r = raycastRadiusMultiplier * radius;
    return Vector2::DistanceSquared(point, center->_position) < r * r;
}

void SinglePointBody::DrawDebug(float updateLerp, IPhysicsDebugDraw& batch)
{
    DrawBuckets(batch);
    const Vector2 c = center->Interpolate(updateLerp);
    const auto white = Framework::Color::White();
    const auto lime = Framework::Color::Lime();
    batch.PutLine(c, c + Vector2(1, 0), white, white);
    const Vector2 l = c + Vector2(-radius, 0), t = c + Vector2(0, -radius), r = c + Vector2(radius, 0),
                  b = c + Vector2(0, radius);
    batch.PutLine(l, t, white, white);
    batch.PutLine(t, r, white, white);
    batch.PutLine(r, b, white, white);
    batch.PutLine(b, l, white, white);
    const float h = radius * boxRaycastRadiusMultiplier;
    batch.PutRect(c.X - h, c.Y - h, 2 * h, 2 * h, lime);
    AABBUtils::DrawDebug(aabb, batch);
}

bool SinglePointBody::ComputeWallCollision(const std::vector<StaticWallCollider>& walls,
                                           std::vector<WallCollision>& wallCollisions,
                                           std::vector<WallCollision>& tmpWallCollisions)
{
    tmpWallCollisions.clear();
    PhysicalPoint& p = *center;
    for (const StaticWallCollider& wall : walls) {
        if (!AABBUtils::CanCollideWithSegment(aabb, wall.segment))
            continue;
        // Only motion against the normal lands on a platform: with normal (0, -1), velocity (0, 3)
        // gives -3 and is kept, while a body at rest or moving by (0, -3) passes.
        if (Meets(wall.mask, CollisionMask::LEVEL_PLATFORM) && !(Vector2::Dot(p._velocity, wall.normal) < 0.0f))
            continue;
        Vector2 q, cn;
        float k = 0.0f;
        if (!EngineMath::CircleSegmentIntersection(p._position, radius, wall.segment, wall.normal, q, cn, k))
            continue;
        // Brings the centre to one radius from the contact: with radius 10, q (0, 0), cn (0, -1)
        // and the centre at (0, -7), the offset is (0, -3).
        const Vector2 offset = q + cn * radius - p._position;
        if (Meets(wall.mask, CollisionMask::PIPE_BLOCK)) {
            p._velocity += wall.normal * pipeVelocityChange;
            p._velocity = Engine::Vector2Extensions::Clamp(p._velocity, 8.0f);
            wallCollisions.emplace_back(this, offset, q, cn, wall.normal, 0.0f);
            // A pipe only steers: it corrects no position and does not make the result true.
            continue;
        }
        // Measured from the old position, so the sort puts the contact nearest to where the body
        // came from first.
        tmpWallCollisions.emplace_back(this, offset, q, cn, wall.normal, Vector2::DistanceSquared(p._oldPosition, q));
    }
    if (tmpWallCollisions.empty())
        return false;
    SortByDistance(tmpWallCollisions);

    Vector2 o, n;
    for (const WallCollision& c : tmpWallCollisions) {
        // What was corrected along this contact's normal already is not corrected again.
        const Vector2 part = c.offset - c.normal * std::max(0.0f, Vector2::Dot(c.normal, o));
        // Two contacts with normal (0, -1) and offset (0, -3) move the body by 3, not 6, as the
        // second part becomes zero; contacts at right angles both count in full.
        o += part;
        // The velocity does not change in this loop, so each contact is judged by the same motion.
        // One the body is leaving still corrects the position but adds no bounce and no record.
        if (Vector2::Dot(c.reflection, p._velocity) <= 0.0f) {
            n += c.reflection;
            wallCollisions.push_back(c);
        }
    }
    p._velocity *= wallCollisionVelocityDecay;
    // Opposite directions can cancel to zero; then only the decay applies.
    if (n != Vector2()) {
        const Vector2 dir = Engine::VorluneVector2Extensions::SafeNormalize(n);
        // Turns the motion into the wall round and keeps a share of it: (4, 8) is (2, 4) after a
        // decay of 0.5, and with dir (0, -1) and restitution 0.5 it becomes (2, -2).
        p._velocity -= dir * ((1.0f + restitution) * Vector2::Dot(p._velocity, dir));
    }
    p._position += o;
    return true;
}

} // namespace Zividuz::Physics::Bodies
