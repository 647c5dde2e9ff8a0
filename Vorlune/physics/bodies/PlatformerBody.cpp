/*
 * Finds what an upright box touches by casting short segments, and turns each hit into a position
 * shift, a velocity stop and contact flags. Update runs the point's own update and then rebuilds
 * the sensors, which both collision passes read, so it has to come before them. Each pass gathers
 * its hits in a fresh Contacts, averages them in ComputeCollision and then checks for crushing.
 * Floor and ceiling heights and speeds sit in fields that last until Prepare, so a floor found in
 * one pass and a ceiling found in another can crush the body together. Y grows downwards.
 */
#include "physics/bodies/PlatformerBody.h"

#include <cmath>

#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "physics/AABBUtils.h"
#include "physics/IPhysicsDebugDraw.h"

namespace Zividuz::Physics::Bodies {

using Engine::EngineMath;
using Engine::Segment;

PlatformerBody::PlatformerBody(PhysicsSystem* system, PhysicalPoint* point)
    : Body(system, point, BodyType::PLATFORMER_BODY_A)
{
}

// Called here while this class's members and overrides still exist; by the time Body's destructor
// runs they are gone.
PlatformerBody::~PlatformerBody() { LeaveWorld(); }

void PlatformerBody::SetWidth(float value)
{
    width = value;
    UpdateDimensions();
}

void PlatformerBody::SetHeight(float value)
{
    height = value;
    UpdateDimensions();
}

void PlatformerBody::SetMargin(Framework::Vector4 value)
{
    margin = value;
    UpdateDimensions();
}

// Must follow every change of size or margin, as the sensors and contact rules read only these
// derived values. With width 20, height 40 and margin (2, 4, 1, 3), the vertical sensors stand 8
// px from the centre, and the side sensors lie 17 px above and 13 px below it.
void PlatformerBody::UpdateDimensions()
{
    halfWidth = width / 2.0f;
    halfHeight = height / 2.0f;
    halfWidthMargin = halfWidth - margin.X;
    halfHeightMargin = halfHeight - margin.Y;
    topHeightMargin = halfHeightMargin + margin.Z;
    bottomHeightMargin = halfHeightMargin - margin.W;
    colliderRadius = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
}

std::int32_t PlatformerBody::IsGrounded() const
{
    Guard();
    return isGrounded;
}

bool PlatformerBody::IsRoof() const
{
    Guard();
    return isRoof;
}

bool PlatformerBody::IsWallOnLeft() const
{
    Guard();
    return isWallOnLeft;
}

bool PlatformerBody::IsWallOnRight() const
{
    Guard();
    return isWallOnRight;
}

bool PlatformerBody::IsCrushed() const
{
    Guard();
    return isCrushed;
}

// Leaves isGrounded alone, because Update counts it down, and _slope too, because Update still
// uses it. The heights start at infinities so that the first floor or ceiling met replaces them.
void PlatformerBody::Prepare()
{
    center->Prepare();
    _ceilingSpeed = 0.0f;
    _floorSpeed = 0.0f;
    _highestFloor = std::numeric_limits<float>::infinity();
    _lowestCeiling = -std::numeric_limits<float>::infinity();
    _fluidSubmergence.Clear();
    isRoof = false;
    isWallOnLeft = false;
    isWallOnRight = false;
    isCrushed = false;
}

void PlatformerBody::PrepareForThreading()
{
    _slope = 0.0f;
    center->PrepareForThreading();
}

void PlatformerBody::RebuildSensors()
{
    const Vector2 o = center->_oldPosition;
    const Vector2 p = center->_position;
    // A grounded body feels 8 px below its feet, so it finds a floor that drops away, as on a
    // downward slope, and is pulled down onto it instead of stepping into the air.
    const float ext = (isGrounded > 0 && canExtendGroundedDetector) ? 8.0f : 0.0f;
    // Each sensor starts on a line through the old position and ends at the new outline, so a wall
    // crossed within the step is still met.
    leftTopA = Segment({o.X, o.Y - topHeightMargin}, {p.X - halfWidth, p.Y - topHeightMargin});
    leftTopB = Segment({o.X - halfWidthMargin, o.Y}, {p.X - halfWidthMargin, p.Y - halfHeight});
    rightTopA = Segment({o.X, o.Y - topHeightMargin}, {p.X + halfWidth, p.Y - topHeightMargin});
    rightTopB = Segment({o.X + halfWidthMargin, o.Y}, {p.X + halfWidthMargin, p.Y - halfHeight});
    leftBottomA = Segment({o.X, o.Y + bottomHeightMargin}, {p.X - halfWidth, p.Y + bottomHeightMargin});
    leftBottomB = Segment({o.X - halfWidthMargin, o.Y}, {p.X - halfWidthMargin, p.Y + halfHeight + ext});
    rightBottomA = Segment({o.X, o.Y + bottomHeightMargin}, {p.X + halfWidth, p.Y + bottomHeightMargin});
    rightBottomB = Segment({o.X + halfWidthMargin, o.Y}, {p.X + halfWidthMargin, p.Y + halfHeight + ext});
}

void PlatformerBody::Update()
{
    center->Update();
    RebuildSensors();
    Vector2& v = center->_velocity;
    if (isGrounded > 0) {
        // With the default decay of 0.5, a speed of 4 on a resting floor becomes 2 in one step; on
        // a moving floor the speed approaches the floor's.
        v += (floorVelocity - v) * floorCollisionDecay;
        // Walking up a slope is slowed by its steepness.
        if (v.X * _slope < -0.1f)
            v.X += std::fabs(v.X) * _slope;
        // A floor contact sets this to 4, so without a new contact the body still counts as
        // grounded until four updates have passed.
        isGrounded -= 1;
    }
    // The contact rules judge the approach by this copy, so a velocity already changed by one
    // contact does not alter the verdict on the next.
    savedVelocity = v;
}

void PlatformerBody::ComputeAABB()
{
    // The 8 px of extra width match the 4 px that Lengthened adds on either side.
    // ComputeWallCollision skips walls outside this box before it tries a sensor.
    AABBUtils::Update(aabb, *center, width + 8.0f, isGrounded > 0 ? height + 9.0f : height + 1.0f);
}

void PlatformerBody::ThreadUpdateAABB()
{
    AABBUtils::ThreadUpdate(aabb, *center, width + 8.0f, isGrounded > 0 ? height + 9.0f : height + 1.0f);
}

void PlatformerBody::AddForce(Vector2 force)
{
    Guard();
    center->AddForce(force);
}

void PlatformerBody::Reset()
{
    Guard();
    // When the change is held back nothing is cleared yet; ReplayHeldChange calls Reset again
    // later to do it.
    if (HeldBack(HeldChange::KindChange0))
        return;
    center->_force = Vector2();
    center->_velocity = Vector2();
    isCrushed = false;
}

void PlatformerBody::ReplayHeldChange(HeldChange change, Vector2 value, bool flag)
{
    if (change == HeldChange::KindChange0)
        Reset();
    else
        Body::ReplayHeldChange(change, value, flag);
}

bool PlatformerBody::Raycast(const Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point, Vector2& normal)
{
    return DefaultRaycastBox(*center, halfWidth, halfHeight, ray, rayNormal, mode, point, normal);
}

bool PlatformerBody::RaycastBox(const Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                                Vector2& normal)
{
    return DefaultRaycastBox(*center, halfWidth, halfHeight, ray, rayNormal, mode, point, normal);
}

bool PlatformerBody::ContainsPoint(Vector2 point)
{
    // Tests the circle around the box, not the box itself: half sizes of 3 and 4 give a radius of
    // 5, so a point 4.5 px to the side counts as inside.
    return Vector2::DistanceSquared(point, center->_position) < colliderRadius * colliderRadius;
}

void PlatformerBody::DrawDebug(float, IPhysicsDebugDraw& batch)
{
    const auto white = Framework::Color::White();
    const auto red = Framework::Color::Red(), green = Framework::Color::Green(),
               blue = Framework::Color::Blue(), magenta = Framework::Color(255, 0, 255);
    const std::pair<const Segment*, Framework::Color> sensors[] = {
        {&leftTopA, red},       {&leftTopB, red},       {&rightTopA, green},      {&rightTopB, green},
        {&leftBottomA, blue},   {&leftBottomB, blue},   {&rightBottomA, magenta}, {&rightBottomB, magenta},
    };
    for (const auto& [s, colour] : sensors)
        batch.PutLine(s->start, s->end, colour, white);
}

Segment PlatformerBody::Lengthened(const Segment& s, Side side)
{
    Segment t = s;
    t.end.X += side == Side::LEFT ? -4.0f : 4.0f;
    return t;
}

void PlatformerBody::ProcessHorizontalCollision(Contacts& c, float side, Vector2 q, Vector2 nrm, Vector2 u)
{
    // Only a surface whose normal faces back towards the body counts, so walls seen from behind
    // are ignored.
    if (!(side * nrm.X < 0.0f))
        return;
    // The shift that puts the box side on the hit point. With the centre at 100, half width 12 and
    // a left wall at 90 it is 2. A resting wall at 86 gives -2, which is limited to 0, so a wall
    // within reach is noted but never pulls the body in.
    const float dx = q.X - side * halfWidth - center->_position.X;
    c.correction.X += side < 0.0f ? std::max(u.X, dx) : std::min(u.X, dx);
    // For a unit normal this means steeper than about 53 degrees; gentler slopes still push the
    // box but neither stop it nor set a wall flag.
    const bool isWall = std::fabs(nrm.X) > 0.8f;
    if (isWall && (savedVelocity.X - u.X) * nrm.X < 0.0f)
        center->_velocity.X = u.X;
    c.direction += Vector2(side, 0.0f);
    if (isWall) {
        if (side < 0.0f)
            isWallOnLeft = true;
        else
            isWallOnRight = true;
    }
    c.horizontal += 1;
}

void PlatformerBody::ProcessVerticalCollision(Contacts& c, bool ceiling, Vector2 q, Vector2 nrm, Vector2 u)
{
    const Vector2 position = center->_position;
    if (ceiling) {
        if (!(nrm.Y > 0.0f))
            return;
        // The centre height at which the box top touches the ceiling. With a resting ceiling at 85
        // and half height 20 it is 105, so a centre at 100 is pushed down by 5.
        const float l = q.Y + halfHeight + u.Y;
        c.correction.Y += std::max(u.Y, l - position.Y);
        _lowestCeiling = std::max(_lowestCeiling, l);
        _ceilingSpeed = std::max(_ceilingSpeed, u.Y);
        isRoof = true;
    } else {
        if (!(nrm.Y < 0.0f))
            return;
        // The floor's height under the centre, also on a slope.
        const float l = q.Y - halfHeight + u.Y - (q.X - position.X) * nrm.X;
        // Only the highest floor lifts the box; every floor contact is counted, so two sensors on
        // one flat floor raise it by half the penetration in this pass.
        if (_highestFloor > l) {
            // Smaller Y is higher. The speed keeps its minimum because a rising floor has a
            // negative one, and the steepest slope is kept for Update.
            _highestFloor = l;
            _floorSpeed = std::min(_floorSpeed, u.Y);
            c.correction.Y += l - position.Y;
            if (std::fabs(nrm.X) > std::fabs(_slope))
                _slope = nrm.X;
        }
        c.floor = true;
    }
    // Only an approach is stopped. Falling at 5 onto a lift rising at -1 gives (5 + 1) * -1 = -6,
    // so the body takes on -1; jumping off at -8 gives 7 and the jump is kept.
    if ((savedVelocity.Y - u.Y) * nrm.Y < 0.0f)
        center->_velocity.Y = u.Y;
    floorVelocity = u;
    c.direction += Vector2(0.0f, ceiling ? -1.0f : 1.0f);
    c.vertical += 1;
}

void PlatformerBody::ApplySensor(Contacts& c, Side side, Vector2 q, Vector2 nrm, Vector2 u)
{
    switch (side) {
    case Side::LEFT: ProcessHorizontalCollision(c, -1.0f, q, nrm, u); break;
    case Side::RIGHT: ProcessHorizontalCollision(c, 1.0f, q, nrm, u); break;
    case Side::CEILING: ProcessVerticalCollision(c, true, q, nrm, u); break;
    case Side::FLOOR: ProcessVerticalCollision(c, false, q, nrm, u); break;
    }
}

void PlatformerBody::ProcessCorner(Contacts& c, const Segment& wallSensor, Side wallSide, const Segment& vertical,
                                   Side verticalSide, const StaticWallCollider& wall)
{
    Vector2 q;
    if (EngineMath::SegmentIntersection(Lengthened(wallSensor, wallSide), wall.segment, q))
        ApplySensor(c, wallSide, q, wall.normal, Vector2());
    if (EngineMath::SegmentIntersection(vertical, wall.segment, q))
        ApplySensor(c, verticalSide, q, wall.normal, Vector2());
}

void PlatformerBody::ProcessCornerRaycast(Contacts& c, const Segment& wallSensor, Side wallSide,
                                          const Segment& vertical, Side verticalSide, Body& b)
{
    const Vector2 u = b.center->_velocity;
    Vector2 q, nrm;
    // The ray direction handed over is a plain axis even where the sensor slants; the one named up
    // points down for a floor sensor.
    const Vector2 outward = wallSide == Side::LEFT ? Vector2(-1, 0) : Vector2(1, 0);
    if (b.RaycastBox(Lengthened(wallSensor, wallSide), RaycastMode::NORMAL, outward, q, nrm))
        ApplySensor(c, wallSide, q, nrm, u);
    const Vector2 up = verticalSide == Side::CEILING ? Vector2(0, -1) : Vector2(0, 1);
    if (b.RaycastBox(vertical, RaycastMode::NORMAL, up, q, nrm))
        ApplySensor(c, verticalSide, q, nrm, u);
}

void PlatformerBody::ProcessPlatform(Contacts& c, const Segment& sensor, const StaticWallCollider& wall)
{
    Vector2 q;
    // Tested as a floor only, so a platform whose normal does not point upwards has no effect.
    if (EngineMath::SegmentIntersection(sensor, wall.segment, q))
        ProcessVerticalCollision(c, false, q, wall.normal, Vector2());
}

bool PlatformerBody::ComputeCollision(Contacts& c, Vector2& correction, Vector2& direction) const
{
    if (c.horizontal == 0 && c.vertical == 0)
        return false;
    correction = c.correction;
    // Averaging keeps two sensors on one wall from pushing twice: 2 px from each gives 4 / 2 = 2.
    // Each axis has its own count, so a floor contact does not weaken a wall's push.
    if (c.horizontal > 0)
        correction.X /= float(c.horizontal);
    if (c.vertical > 0)
        correction.Y /= float(c.vertical);
    // Contacts on opposite sides can add up to a zero vector, which a plain normalisation would
    // divide by its zero length.
    direction = Engine::VorluneVector2Extensions::SafeNormalize(c.direction / float(c.horizontal + c.vertical));
    return true;
}

void PlatformerBody::DetectRoofAndFloorCrushed(Vector2 direction)
{
    if (!isRoof || isGrounded <= 0)
        return;
    if (direction.X < 0.0f)
        isWallOnLeft = true;
    else if (direction.X > 0.0f)
        isWallOnRight = true;
    // The speed test amounts to floor and ceiling closing in by more than 0.1 per step. A floor
    // rising at -1 under a resting ceiling gives -1 < -0.55 and crushes; two resting surfaces give
    // 0 < -0.05 and do not.
    if (std::fabs(_highestFloor - _lowestCeiling) > halfHeight * 0.25f &&
        _floorSpeed < (_floorSpeed + _ceilingSpeed) * 0.5f - 0.05f)
        isCrushed = true;
}

bool PlatformerBody::ComputeWallCollision(const std::vector<StaticWallCollider>& walls, std::vector<WallCollision>&,
                                          std::vector<WallCollision>&)
{
    Contacts c;
    for (const StaticWallCollider& wall : walls) {
        if (!AABBUtils::CanCollideWithSegment(aabb, wall.segment))
            continue;
        // A one-way platform holds a box coming down on it and lets it pass from below and the sides.
        if (Meets(wall.mask, platformCollision)) {
            ProcessPlatform(c, leftBottomB, wall);
            ProcessPlatform(c, rightBottomB, wall);
            continue;
        }
        ProcessCorner(c, leftTopA, Side::LEFT, leftTopB, Side::CEILING, wall);
        ProcessCorner(c, rightTopA, Side::RIGHT, rightTopB, Side::CEILING, wall);
        ProcessCorner(c, leftBottomA, Side::LEFT, leftBottomB, Side::FLOOR, wall);
        ProcessCorner(c, rightBottomA, Side::RIGHT, rightBottomB, Side::FLOOR, wall);
    }
    // Set before DetectRoofAndFloorCrushed, which gives up on a body that is not grounded.
    if (c.floor)
        isGrounded = maxGrounded;
    Vector2 correction, direction;
    if (!ComputeCollision(c, correction, direction))
        return false;
    // Moved once after all walls, since the contact rules measure their shifts from the position
    // that the sensors were built for.
    center->_position += correction;
    DetectRoofAndFloorCrushed(direction);
    return true;
}

bool PlatformerBody::ComputePlatformerDynamicCollision(Body& b, Vector2& outPosition)
{
    Contacts c;
    ProcessCornerRaycast(c, leftTopA, Side::LEFT, leftTopB, Side::CEILING, b);
    ProcessCornerRaycast(c, rightTopA, Side::RIGHT, rightTopB, Side::CEILING, b);
    ProcessCornerRaycast(c, leftBottomA, Side::LEFT, leftBottomB, Side::FLOOR, b);
    ProcessCornerRaycast(c, rightBottomA, Side::RIGHT, rightBottomB, Side::FLOOR, b);
    if (c.floor)
        isGrounded = maxGrounded;
    Vector2 correction, direction;
    if (!ComputeCollision(c, correction, direction))
        return false;
    // Only the position is left to the caller; velocity, grounding and contact flags have already
    // changed on this body.
    outPosition = center->_position + correction;
    DetectRoofAndFloorCrushed(direction);
    return true;
}

} // namespace Zividuz::Physics::Bodies
