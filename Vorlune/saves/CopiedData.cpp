/*
 * Carries state between live physics, timer and sweep objects and the compact copies a save holds.
 * CopyFrom reads a live object into a copy, CopyTo writes the copy into an object that already
 * exists, and Describe registers the copy's name, base and fields with reflection. Body copies
 * hand their centre to a nested point copy, so a change to how a point is restored reaches bodies
 * too. A new field has to be added to CopyFrom, CopyTo and Describe, and to the copy's byte
 * formatter, which lists its fields by hand.
 */
#include "saves/CopiedData.h"

namespace Zividuz::Saves::CopiedData {

namespace {

using Physics::PhysicalPoint;

// Shared by the three point copies. The small and medium ones store no force and pass a default
// Vector2, so loading them replaces whatever force the live point had. Mass, decay and gravity
// multiplier are left to the caller.
void PlaceAt(PhysicalPoint& live, Vector2 p, Vector2 v, Vector2 f)
{
    live.SetPosition(p);
    // The old position has to follow: if it stayed at (2, 0) while the position became (10, 5),
    // the point would seem to have moved by (8, 5) in one step.
    live.SetOldPosition(p);
    live.displayPosition = p;
    live.oldDisplayPosition = p;
    live.SetVelocity(v);
    live.SetForce(f);
}

// Registers what the three point copies have in common; their other fields follow in their own
// Describe. The `.template` is required because the type of `type` depends on Point, and without
// it the `<` would parse as less-than.
template <class Point>
void DescribePoint(Reflection::TypeBuilder<Point>& type, std::string_view name)
{
    type.Name(name, vorluneModule).template Base<Copy>();
    type.Field("p", &Point::p);
    type.Field("v", &Point::v);
}

// Called last by the body copies, so cW and cF are registered after the other fields, as they are
// declared.
template <class Body>
void DescribeBodyTail(Reflection::TypeBuilder<Body>& type)
{
    type.Field("cW", &Body::cW);
    type.Field("cF", &Body::cF);
}

} // namespace

void PhysicalPointSmall::CopyFrom(const PhysicalPoint& live)
{
    // The display position is not stored: PlaceAt rebuilds it from p.
    p = live.Position();
    v = live.Velocity();
}

void PhysicalPointSmall::CopyTo(PhysicalPoint& live) const { PlaceAt(live, p, v, Vector2()); }

void PhysicalPointSmall::Describe(Reflection::TypeBuilder<PhysicalPointSmall>& type)
{
    DescribePoint(type, "Zividuz.Saves.CopiedData.PhysicalPointSmall");
}

void PhysicalPointMedium::CopyFrom(const PhysicalPoint& live)
{
    p = live.Position();
    v = live.Velocity();
    m = live.mass;
}

void PhysicalPointMedium::CopyTo(PhysicalPoint& live) const
{
    // Decay and gravityMultiplier are not in this copy, so the live point keeps its own values for
    // them.
    PlaceAt(live, p, v, Vector2());
    live.mass = m;
}

void PhysicalPointMedium::Describe(Reflection::TypeBuilder<PhysicalPointMedium>& type)
{
    DescribePoint(type, "Zividuz.Saves.CopiedData.PhysicalPointMedium");
    type.Field("m", &PhysicalPointMedium::m);
}

void PhysicalPointFull::CopyFrom(const PhysicalPoint& live)
{
    p = live.Position();
    v = live.Velocity();
    f = live.Force();
    m = live.mass;
    d = live.decay;
    gM = live.gravityMultiplier;
}

void PhysicalPointFull::CopyTo(PhysicalPoint& live) const
{
    PlaceAt(live, p, v, f);
    live.mass = m;
    live.decay = d;
    live.gravityMultiplier = gM;
}

// Registers m, d, gM, while the byte image holds d, gM, m. The two orders are independent, so
// neither may be inferred from the other.
void PhysicalPointFull::Describe(Reflection::TypeBuilder<PhysicalPointFull>& type)
{
    DescribePoint(type, "Zividuz.Saves.CopiedData.PhysicalPointFull");
    type.Field("f", &PhysicalPointFull::f);
    type.Field("m", &PhysicalPointFull::m);
    type.Field("d", &PhysicalPointFull::d);
    type.Field("gM", &PhysicalPointFull::gM);
}

void DistanceJointSmall::CopyFrom(const Physics::DistanceJoint& live) { distance = live.Distance(); }

void DistanceJointSmall::CopyTo(Physics::DistanceJoint& live) const { live.SetDistance(distance); }

void DistanceJointSmall::Describe(Reflection::TypeBuilder<DistanceJointSmall>& type)
{
    type.Name("Zividuz.Saves.CopiedData.DistanceJointSmall", vorluneModule).Base<Copy>();
    type.Field("distance", &DistanceJointSmall::distance);
}

void StretchableJointSmall::CopyFrom(const Physics::StretchableJoint& live)
{
    distance = live.distance;
    springCoef = live.springCoef;
}

void StretchableJointSmall::CopyTo(Physics::StretchableJoint& live) const
{
    live.distance = distance;
    live.springCoef = springCoef;
}

void StretchableJointSmall::Describe(Reflection::TypeBuilder<StretchableJointSmall>& type)
{
    type.Name("Zividuz.Saves.CopiedData.StretchableJointSmall", vorluneModule).Base<Copy>();
    type.Field("distance", &StretchableJointSmall::distance);
    type.Field("springCoef", &StretchableJointSmall::springCoef);
}

namespace {

// A template because the body copies share member names but no common base that holds them; the
// type of `point` decides how much of the centre is copied. The body must already have a centre,
// since it is dereferenced without a check.
template <class Body>
void BodyFrom(Body& copy, const Physics::Bodies::SinglePointBody& live)
{
    copy.point.CopyFrom(*live.center);
    copy.r = live.radius;
    // The masks are kept as plain 64-bit integers, the width the byte image uses; BodyTo casts
    // them back.
    copy.cW = static_cast<uint64_t>(live.collideWith);
    copy.cF = static_cast<uint64_t>(live.collisionFlags);
}

// Writes into the existing centre instead of replacing it, so whatever else refers to that point
// sees the restored state.
template <class Body>
void BodyTo(const Body& copy, Physics::Bodies::SinglePointBody& live)
{
    copy.point.CopyTo(*live.center);
    live.radius = copy.r;
    live.collideWith = static_cast<Physics::CollisionMask>(copy.cW);
    live.collisionFlags = static_cast<Physics::CollisionMask>(copy.cF);
}

} // namespace

void SinglePointBodySmall::CopyFrom(const Physics::Bodies::SinglePointBody& live) { BodyFrom(*this, live); }
void SinglePointBodySmall::CopyTo(Physics::Bodies::SinglePointBody& live) const { BodyTo(*this, live); }
void SinglePointBodySmall::Describe(Reflection::TypeBuilder<SinglePointBodySmall>& type)
{
    type.Name("Zividuz.Saves.CopiedData.SinglePointBodySmall", vorluneModule).Base<Copy>();
    type.Field("point", &SinglePointBodySmall::point);
    type.Field("r", &SinglePointBodySmall::r);
    DescribeBodyTail(type);
}

void SinglePointBodyMedium::CopyFrom(const Physics::Bodies::SinglePointBody& live) { BodyFrom(*this, live); }
void SinglePointBodyMedium::CopyTo(Physics::Bodies::SinglePointBody& live) const { BodyTo(*this, live); }
void SinglePointBodyMedium::Describe(Reflection::TypeBuilder<SinglePointBodyMedium>& type)
{
    type.Name("Zividuz.Saves.CopiedData.SinglePointBodyMedium", vorluneModule).Base<Copy>();
    type.Field("point", &SinglePointBodyMedium::point);
    type.Field("r", &SinglePointBodyMedium::r);
    DescribeBodyTail(type);
}

// Buoyancy is handled here and not in BodyFrom because the smaller copies have no bC member.
void SinglePointBodyFull::CopyFrom(const Physics::Bodies::SinglePointBody& live)
{
    BodyFrom(*this, live);
    bC = live.BuoyancyCoef();
}

void SinglePointBodyFull::CopyTo(Physics::Bodies::SinglePointBody& live) const
{
    BodyTo(*this, live);
    live.SetBuoyancyCoef(bC);
}

void SinglePointBodyFull::Describe(Reflection::TypeBuilder<SinglePointBodyFull>& type)
{
    type.Name("Zividuz.Saves.CopiedData.SinglePointBodyFull", vorluneModule).Base<Copy>();
    type.Field("point", &SinglePointBodyFull::point);
    type.Field("r", &SinglePointBodyFull::r);
    type.Field("bC", &SinglePointBodyFull::bC);
    DescribeBodyTail(type);
}

void TimeTracker::CopyFrom(const Engine::TimeTracker& live)
{
    p = live.Period();
    dt = live.TimeDifference();
}

// Both values go in with one call: a timer of period 5 saved 3.2 seconds after its start is
// restored with (5, 3.2).
void TimeTracker::CopyTo(Engine::TimeTracker& live) const { live.RestoreState(p, dt); }

void TimeTracker::Describe(Reflection::TypeBuilder<TimeTracker>& type)
{
    type.Name("Zividuz.Saves.CopiedData.TimeTracker", vorluneModule).Base<Copy>();
    type.Field("p", &TimeTracker::p);
    type.Field("dt", &TimeTracker::dt);
}

void SweepVector2::CopyFrom(const Engine::SweepVector2& live)
{
    sweepSpeed = live.sweepSpeed;
    current = live.current;
    target = live.target;
}

// Writing current as well as target lets a sweep resume midway: saved at (3, 0) on its way to (10,
// 0), it continues from (3, 0).
void SweepVector2::CopyTo(Engine::SweepVector2& live) const
{
    live.sweepSpeed = sweepSpeed;
    live.current = current;
    live.target = target;
}

void SweepVector2::Describe(Reflection::TypeBuilder<SweepVector2>& type)
{
    type.Name("Zividuz.Saves.CopiedData.SweepVector2", vorluneModule).Base<Copy>();
    type.Field("sweepSpeed", &SweepVector2::sweepSpeed);
    type.Field("current", &SweepVector2::current);
    type.Field("target", &SweepVector2::target);
}

void SweepFloat::CopyFrom(const Engine::SweepFloat& live)
{
    sweepSpeed = live.sweepSpeed;
    current = live.current;
    target = live.target;
}

void SweepFloat::CopyTo(Engine::SweepFloat& live) const
{
    live.sweepSpeed = sweepSpeed;
    live.current = current;
    live.target = target;
}

void SweepFloat::Describe(Reflection::TypeBuilder<SweepFloat>& type)
{
    type.Name("Zividuz.Saves.CopiedData.SweepFloat", vorluneModule).Base<Copy>();
    type.Field("sweepSpeed", &SweepFloat::sweepSpeed);
    type.Field("current", &SweepFloat::current);
    type.Field("target", &SweepFloat::target);
}

} // namespace Zividuz::Saves::CopiedData

namespace Zividuz::Physics {
// These overloads sit in the live classes' own namespaces, where argument-dependent lookup finds
// them through the TypeBuilder's template argument. The copies use a static Describe member
// instead.
void DescribeType(Reflection::TypeBuilder<PhysicalPoint>& type) { type.Name("Zividuz.Physics.PhysicalPoint", vorluneModule); }
void DescribeType(Reflection::TypeBuilder<DistanceJoint>& type) { type.Name("Zividuz.Physics.DistanceJoint", vorluneModule); }
void DescribeType(Reflection::TypeBuilder<StretchableJoint>& type)
{
    type.Name("Zividuz.Physics.StretchableJoint", vorluneModule);
}
} // namespace Zividuz::Physics

namespace Zividuz::Physics::Bodies {
void DescribeType(Reflection::TypeBuilder<SinglePointBody>& type)
{
    type.Name("Zividuz.Physics.Bodies.SinglePointBody", vorluneModule);
}
} // namespace Zividuz::Physics::Bodies

namespace Zividuz::Engine {
// Inside Engine these names mean the live classes, not the copies that share them; the full
// registered names keep the two apart.
void DescribeType(Reflection::TypeBuilder<TimeTracker>& type) { type.Name("Zividuz.Engine.TimeTracker", vorluneModule); }
void DescribeType(Reflection::TypeBuilder<SweepVector2>& type) { type.Name("Zividuz.Engine.SweepVector2", vorluneModule); }
void DescribeType(Reflection::TypeBuilder<SweepFloat>& type) { type.Name("Zividuz.Engine.SweepFloat", vorluneModule); }
} // namespace Zividuz::Engine
