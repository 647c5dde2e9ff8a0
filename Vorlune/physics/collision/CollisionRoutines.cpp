/*
 * Turns contacts between bodies into velocity changes and corrections of their end positions, and
 * hands wall contacts to the body's own type. ProcessCollision picks a routine from the two kind
 * codes, casts both bodies and passes the outputs in the order that routine expects. The
 * solid-contact routines test distance, form a unit normal, then write the push to the outputs and
 * the new velocity straight into the point. Water works through drag, buoyancy and wave force
 * instead and moves no output position. Nothing is remembered here between calls, but corrections
 * are added to what the outputs already hold, so the caller must fill them in first.
 */
#include "physics/collision/CollisionRoutines.h"

#include <algorithm>
#include <cmath>

#include "physics/Body.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"
#include "engine/math/EngineMath.h"

namespace Zividuz::Physics {

using Bodies::PlatformerBody;
using Bodies::SegmentBody;
using Bodies::SinglePointBody;
using Bodies::WaterBody;
using Framework::Vector2;

namespace {

// Zero gives 0 rather than 1, so a vector scaled by it vanishes.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// What the two-dynamic-bodies rules share: the centre-of-mass velocity and the normal parts of
// both velocities relative to it.
struct Exchange {
    // Along the normal the weighted parts cancel: H * mA + G * mB is zero apart from rounding.
    Vector2 vcm, H, G;
    // True also when there is no relative motion along the normal, since both comparisons include
    // zero.
    bool approaching;
};

// Needs a non-zero M and a unit n pointing from A to B; the signs in the approaching test rest on
// that direction. With masses 1 and 3, vA = 4 along n and vB = 0, vcm is 1, H is 3 and G is -1
// along n, so the pair approaches.
Exchange MakeExchange(float mA, Vector2 vA, float mB, Vector2 vB, float M, Vector2 n)
{
    Exchange x;
    x.vcm = (vA * mA + vB * mB) / M;
    const float C = Vector2::Dot(vA - x.vcm, n);
    const float D = Vector2::Dot(vB - x.vcm, n);
    x.H = n * C;
    x.G = n * D;
    x.approaching = C >= 0.0f && D <= 0.0f;
    return x;
}

// Gives null when the object is not a Kind, which callers must test before use.
template <class Kind>
Kind* As(Body& body)
{
    return dynamic_cast<Kind*>(&body);
}

} // namespace

// The result has length 1 and depends on the order of the indices: places 1 and 2 give an angle of
// 17.3 radians, 2 and 1 give 28.3.
Vector2 CollisionRoutines::CoincidentPush(std::int32_t dynamicIndexA, std::int32_t dynamicIndexB)
{
    const float theta = 2.1f * float(dynamicIndexB) + 13.1f * float(dynamicIndexA);
    return {std::cos(theta), std::sin(theta)};
}

// Only velocities change, so the end positions of this step still coincide unless something else
// moves them.
void CollisionRoutines::PushCoincidentApart(Body& a, Body& b)
{
    const Vector2 p = CoincidentPush(a.dynamicIndex, b.dynamicIndex);
    if (a.isDynamic)
        a.center->_velocity += p;
    if (b.isDynamic)
        b.center->_velocity -= p;
}

bool CollisionRoutines::ProcessCollision(Body& a, Body& b, Vector2& outputPositionA, Vector2& outputPositionB)
{
    // A's codes fill the low four bits and B's the ones above, so each sum names one ordered pair:
    // 36 is 4 | 32, a segment as a and a circle as b. Pairs made only of water and segments have
    // no case and end in the default.
    const int code = int(a.collisionTypeA) | int(b.collisionTypeB);
    switch (code) {
    case 17:
        if (auto *pa = As<PlatformerBody>(a), *pb = As<PlatformerBody>(b); pa && pb)
            return PlatformerCollision(*pa, *pb, outputPositionA, outputPositionB);
        return false;
    case 18:
        if (auto *sa = As<SinglePointBody>(a); sa)
            if (auto* pb = As<PlatformerBody>(b))
                return PlatformerSphereCollision(*pb, *sa, outputPositionB, outputPositionA);
        // The outputs were passed swapped above because the routine takes the platformer first
        // while here it is b. Passing them in a, b order would move the wrong body.
        return false;
    case 19:
        if (auto *wa = As<WaterBody>(a); wa)
            if (auto* pb = As<PlatformerBody>(b))
                return WaterCollision(*pb, *wa, outputPositionB);
        return false;
    case 20:
        if (auto *sa = As<SegmentBody>(a); sa)
            if (auto* pb = As<PlatformerBody>(b))
                return SegmentPlatformerCollision(*sa, *pb, outputPositionB);
        return false;
    case 33:
        if (auto *pa = As<PlatformerBody>(a); pa)
            if (auto* sb = As<SinglePointBody>(b))
                return PlatformerSphereCollision(*pa, *sb, outputPositionA, outputPositionB);
        return false;
    case 34:
        if (auto *sa = As<SinglePointBody>(a); sa)
            if (auto* sb = As<SinglePointBody>(b))
                return SphereCollision(*sa, *sb, outputPositionA, outputPositionB);
        return false;
    case 35:
        if (auto *wa = As<WaterBody>(a); wa)
            if (auto* sb = As<SinglePointBody>(b))
                return WaterCollision(*sb, *wa, outputPositionB);
        return false;
    case 36:
        if (auto *sa = As<SegmentBody>(a); sa)
            if (auto* sb = As<SinglePointBody>(b))
                return SegmentSphereCollision(*sa, *sb, outputPositionB);
        return false;
    case 49:
        if (auto *pa = As<PlatformerBody>(a); pa)
            if (auto* wb = As<WaterBody>(b))
                return WaterCollision(*pa, *wb, outputPositionA);
        return false;
    case 50:
        if (auto *sa = As<SinglePointBody>(a); sa)
            if (auto* wb = As<WaterBody>(b))
                return WaterCollision(*sa, *wb, outputPositionA);
        return false;
    case 65:
        if (auto *pa = As<PlatformerBody>(a); pa)
            if (auto* sb = As<SegmentBody>(b))
                return SegmentPlatformerCollision(*sb, *pa, outputPositionA);
        return false;
    case 66:
        if (auto *sa = As<SinglePointBody>(a); sa)
            if (auto* sb = As<SegmentBody>(b))
                return SegmentSphereCollision(*sb, *sa, outputPositionA);
        return false;
    default:
        return false;
    }
}

bool CollisionRoutines::ProcessWallCollision(Body& a, const std::vector<StaticWallCollider>& walls,
                                             std::vector<WallCollision>& wallCollisions,
                                             std::vector<WallCollision>& tmpWallCollisions)
{
    // Other kinds, and a body whose type does not fit its code, reach the final false with both
    // collision lists untouched.
    if (a.collisionTypeA == BodyType::PLATFORMER_BODY_A) {
        if (auto* p = As<PlatformerBody>(a))
            return p->ComputeWallCollision(walls, wallCollisions, tmpWallCollisions);
    } else if (a.collisionTypeA == BodyType::SINGLE_POINT_BODY_A) {
        if (auto* s = As<SinglePointBody>(a))
            return s->ComputeWallCollision(walls, wallCollisions, tmpWallCollisions);
    }
    return false;
}

bool CollisionRoutines::SphereCollision(SinglePointBody& a, SinglePointBody& b, Vector2& outA, Vector2& outB)
{
    if (!a.isDynamic && !b.isDynamic)
        return false;
    PhysicalPoint& pa = *a.center;
    PhysicalPoint& pb = *b.center;
    const float rsum = a.radius + b.radius;
    const Vector2 d = pb._position - pa._position;
    const float dist = d.Length();
    // At distance zero, or one so small that its inverse overflows, no normal can be formed, so
    // this must come before the division by dist.
    if (!std::isfinite(1.0f / dist)) {
        // One positive sponge is enough here, whereas two dynamic bodies further apart respond by
        // the smaller of the two.
        if (a.sponge > 0.0f || b.sponge > 0.0f)
            PushCoincidentApart(a, b);
        return true;
    }
    // Circles that just touch, with rsum equal to dist, do not count as a contact.
    if (!(rsum > dist))
        return false;
    const Vector2 n = d / dist;
    const float pen = rsum - dist;
    const float e = std::min(a.restitution, b.restitution);
    if (a.isDynamic && b.isDynamic) {
        const float s = std::min(a.sponge, b.sponge);
        const float r = std::min(a.repel, b.repel);
        const float mA = pa.mass, mB = pb.mass;
        const float M = mA + mB;
        // Two massless bodies would divide by zero below, so they report no contact.
        if (M == 0.0f)
            return false;
        const Exchange x = MakeExchange(mA, pa._velocity, mB, pb._velocity, M, n);
        const Vector2 push = n * (r * s * pen);
        // A zero sponge on either body switches off the response but still reports the contact.
        if (!(s > 0.0f))
            return true;
        if (mA != mB) {
            if (r != 0.0f) {
                // Each body takes the other's share of the mass, so the heavier one moves less:
                // with masses 1 and 3 and a push of 8, a goes back 6 and b forward 2.
                outA -= push * mB / M;
                outB += push * mA / M;
            }
            // Bodies already separating keep their velocities; reflecting them again would drive
            // them back together.
            if (!x.approaching)
                return true;
            const Vector2 shared = x.H * mA + x.G * mB;
            // The bracket is the velocity after the bounce, and s blends towards it, so 0.5 goes
            // halfway. With masses 1 and 3, vA = 4, vB = 0 and e = s = 1, a ends at 1 - 4 * 3 / 4
            // = -2 and b at 1 + 4 * 1 / 4 = 2, which keeps the momentum of 4. Motion across the
            // normal is drawn to that of vcm as well.
            pa._velocity += (x.vcm + ((x.G - x.H) * (e * mB) + shared) / M - pa._velocity) * s;
            pb._velocity += (x.vcm + ((x.H - x.G) * (e * mA) + shared) / M - pb._velocity) * s;
        } else {
            if (r != 0.0f) {
                outA -= push / 2.0f;
                outB += push / 2.0f;
            }
            if (!x.approaching)
                return true;
            // Only the normal parts change here; motion across the normal stays. With e = s = 1,
            // velocities 4 and 0 are exchanged: H = 2 and G = -2 take 4 from a and give 4 to b.
            pa._velocity += (x.G * e - x.H) * s;
            pb._velocity += (x.H * e - x.G) * s;
        }
        return true;
    }
    if (a.isDynamic) {
        const float vn = Vector2::Dot(pa._velocity, n);
        const Vector2 J = n * ((1.0f + e) * b.sponge * vn);
        // The output already contains the step's motion, so the velocity change J is taken from it
        // too. With pen 2, sponge 1, e 0.5 and vn 4, J is 6: the output goes back 8 and the
        // velocity along n turns from 4 to -2.
        outA -= n * (b.sponge * pen) + J;
        pa._velocity -= J;
        return true;
    }
    const float vn = Vector2::Dot(pb._velocity, n);
    const Vector2 J = n * ((1.0f + e) * a.sponge * vn);
    // The normal points from a to b, so b is pushed forward along it, and its vn is negative when
    // it moves towards a.
    outB += n * (a.sponge * pen) - J;
    pb._velocity -= J;
    return true;
}

bool CollisionRoutines::PlatformerCollision(PlatformerBody& a, PlatformerBody& b, Vector2& outA, Vector2& outB)
{
    if (!a.isDynamic && !b.isDynamic)
        return false;
    // Both directions must match for the pair to pass through each other; the contact is still
    // reported, without any response.
    if (Meets(a.collisionFlags, b.ghostCollision) && Meets(b.collisionFlags, a.ghostCollision))
        return true;
    PhysicalPoint& pa = *a.center;
    PhysicalPoint& pb = *b.center;
    const float rsum = a.ColliderRadius() + b.ColliderRadius();
    const Vector2 d = pb._position - pa._position;
    const float dist = d.Length();
    if (!std::isfinite(1.0f / dist)) {
        PushCoincidentApart(a, b);
        return true;
    }
    if (!(rsum > dist))
        return false;
    const Vector2 n = d / dist;
    const float pen = rsum - dist;
    if (a.isDynamic && b.isDynamic) {
        const float mA = pa.mass, mB = pb.mass;
        const float M = mA + mB;
        if (M == 0.0f)
            return false;
        const Exchange x = MakeExchange(mA, pa._velocity, mB, pb._velocity, M, n);
        const Vector2 push = n * pen;
        if (mA != mB) {
            outA -= push * mB / M;
            outB += push * mA / M;
            if (x.approaching) {
                // Both leave with the centre-of-mass velocity and no bounce: masses 1 and 3 at 4
                // and 0 both go on at 1.
                const Vector2 v = x.vcm + (x.H * mA + x.G * mB) / M;
                pa._velocity = v;
                pb._velocity = v;
            }
        } else {
            outA -= push / 2.0f;
            outB += push / 2.0f;
            if (x.approaching) {
                // Equal masses lose only their motion towards each other and keep what they have
                // across the normal.
                pa._velocity -= x.H;
                pb._velocity -= x.G;
            }
        }
        return true;
    }
    if (a.isDynamic) {
        const float vn = Vector2::Dot(pa._velocity, n);
        // Takes back the penetration and the step's motion along the normal: pen 2 and vn 3 move
        // the output back 5, and the velocity along n becomes 0.
        outA -= n * (pen + vn);
        pa._velocity -= n * vn;
        return true;
    }
    const float vn = Vector2::Dot(pb._velocity, n);
    outB += n * (pen - vn);
    pb._velocity -= n * vn;
    return true;
}

bool CollisionRoutines::SegmentSphereCollision(SegmentBody& segment, SinglePointBody& sphere, Vector2& outB)
{
    return SegmentBodyCollisionCore(segment, outB, sphere.radius, sphere.restitution, *sphere.center,
                                    sphere.isDynamic);
}

bool CollisionRoutines::SegmentPlatformerCollision(SegmentBody& segment, PlatformerBody& platformer, Vector2& outB)
{
    // Platformers carry a fixed restitution of 0.5 against segments, although they do not bounce
    // off each other.
    return SegmentBodyCollisionCore(segment, outB, platformer.ColliderRadius(), 0.5f, *platformer.center,
                                    platformer.isDynamic);
}

bool CollisionRoutines::SegmentBodyCollisionCore(SegmentBody& segment, Vector2& outB, float radius,
                                                 float restitution, PhysicalPoint& point, bool isDynamic)
{
    const Vector2 c = segment.center->_position;
    const Engine::Segment line(c + segment.extent2D, c - segment.extent2D);
    const Vector2 p = point._position;
    Vector2 normal = segment.normal;
    if (segment.isDoubleSided) {
        const Vector2 along = line.end - line.start;
        const Vector2 to = p - c;
        // The cross product tells the side of the line, and its sign reverses the normal on one of
        // them. With extent2D (5, 0), along is (-10, 0): a body at (0, -4) from the centre gives
        // 40 and keeps the normal, one at (0, 4) gives -40 and reverses it.
        normal *= Sign(along.X * to.Y - along.Y * to.X);
    }
    Vector2 q, contactNormal;
    float k = 0.0f;
    if (!Engine::EngineMath::CircleSegmentIntersection(p, radius, line, normal, q, contactNormal, k))
        return false;
    // Only a body on the normal's side is pushed out; one behind an end of a one-sided segment
    // touches it without a response.
    if (isDynamic && segment.sponge != 0.0f && Vector2::Dot(normal, contactNormal) >= 0.0f) {
        const float vn = Vector2::Dot(point._velocity, contactNormal);
        const Vector2 J = contactNormal * (segment.sponge * vn) * (1.0f + restitution);
        // Aims the centre at one radius from q along the contact normal. With q at (0, 0), normal
        // (0, -1), radius 8, p at (0, -5), velocity (0, 4), sponge 1 and restitution 0.5, the push
        // is (0, -3) and J is (0, 6): the output moves by (0, -9) and the velocity becomes (0,
        // -2).
        outB += (q + contactNormal * radius - p) * segment.sponge - J;
        point._velocity -= J;
    }
    return true;
}

// The wave and the box are taken at the end-of-step position, not at the point's current one. The
// forces act whatever is returned, as the result only passes on the water's reportCollisionEvents.
bool CollisionRoutines::WaterCollision(SinglePointBody& a, WaterBody& b, Vector2& outA)
{
    const Vector2 wave = b.GetWave(outA);
    Engine::AABB box{};
    box.minX = outA.X - a.radius;
    box.minY = outA.Y - a.radius;
    box.maxX = outA.X + a.radius;
    box.maxY = outA.Y + a.radius;
    ComputeHydroForces(a, b, b.aabb.GetIntersection(box), wave);
    return b.reportCollisionEvents;
}

bool CollisionRoutines::WaterCollision(PlatformerBody& a, WaterBody& b, Vector2& outA)
{
    const Vector2 wave = b.GetWave(outA);
    Engine::AABB box{};
    box.minX = outA.X - a.Width() / 2.0f;
    box.minY = outA.Y - a.Height() / 2.0f;
    box.maxX = outA.X + a.Width() / 2.0f;
    box.maxY = outA.Y + a.Height() / 2.0f;
    ComputeHydroForces(a, b, b.aabb.GetIntersection(box), wave);
    return b.reportCollisionEvents;
}

void CollisionRoutines::ComputeHydroForces(Body& a, WaterBody& b, const Engine::AABB& submergedPart, Vector2 wave)
{
    // A static swimmer stays with the main thread: the water changes nothing of it.
    if (!a.isDynamic)
        return;
    PhysicalPoint& p = *a.center;
    const float submergedWidth = submergedPart.maxX - submergedPart.minX;
    // A submerged part of 16 by 32 gives an area of 2.
    const float area = ((submergedPart.maxY - submergedPart.minY) * submergedWidth) / 256.0f;
    // The negative factor turns the force against gravity, and it grows with the submerged area
    // but not with mass.
    const Vector2 buoyancy = PhysicsSystem::gravity * (a._buoyancyCoef * (-0.8f * area));
    const float speed = p._velocity.Length();
    const float invSpeed = 1.0f / speed;
    // A body at rest would give 0 / 0 here; any direction will do for it, because its drag is
    // zero.
    const Vector2 dir = std::isfinite(invSpeed) ? p._velocity / speed : Vector2(1.0f, 0.0f);
    // The cap at speed bounds the loss to 5% of the velocity times the viscosity. Speed 4, area 2
    // and mass 1 give 9.6, cut to 4, so a viscosity of 1 takes off 0.2.
    const float drag = std::min(speed, 0.5f * speed * speed * std::min(1.2f, area) / p.mass);
    p._velocity += dir * (b.viscosity * drag) * -0.05f;
    // Y grows downwards from the water's top edge, and a smaller depth never replaces a larger one
    // already stored.
    a._fluidSubmergence.depth = std::max(a._fluidSubmergence.depth, p._position.Y - b.aabb.minY);
    a._fluidSubmergence.fluidType = b.fluidType;
    p._force += buoyancy + wave * p.mass * 0.02f;
    // Uses the stored depth, so it must follow the update above, and the velocity already slowed
    // by drag.
    if (a._fluidSubmergence.depth < 30.0f)
        b.Splash(p._position, -p._velocity.Y * 0.13f, submergedWidth / 2.0f);
}

} // namespace Zividuz::Physics
