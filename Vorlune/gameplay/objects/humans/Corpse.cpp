/*
 * Answers what the world asks of a ragdoll corpse: where to follow it, which body can be impaled
 * and where, and how it is held. The answers come from the upper, middle and lower bodies and the
 * two spine joints, fetched through virtual getters that may return null, so a missing body yields
 * an empty box, a zero vector or a refusal. The corpse is followed by its middle body, while a
 * Part is followed by its own main body.
 */
#include "gameplay/objects/humans/Corpse.h"

#include "physics/Body.h"
#include "physics/joints/DistanceJoint.h"
#include "vocabulary/MaterialType.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Enough for comparing distances, and it spares the square root.
float SquaredDistance(Framework::Vector2 a, Framework::Vector2 b)
{
    const Framework::Vector2 d = a - b;
    return d.X * d.X + d.Y * d.Y;
}

Framework::Vector2 NormalOf(Physics::DistanceJoint* joint) { return joint ? joint->Normal() : Framework::Vector2(); }

} // namespace

// Corpse

Engine::AABB Corpse::get__Followable_AABB()
{
    Physics::Body* middle = get_BodyMiddle();
    if (!middle)
        return Engine::AABB();
    Engine::AABB box = middle->AABB();
    // The margin belongs to the whole corpse; a Part reports its main body's box without it.
    box.Extend(followMargin);
    return box;
}

Framework::Vector2 Corpse::_Followable_Position(float t)
{
    Physics::Body* middle = get_BodyMiddle();
    return middle ? middle->center->Interpolate(t) : Vector2();
}

Framework::Vector2 Corpse::get__Followable_ChamberPosition()
{
    Physics::Body* middle = get_BodyMiddle();
    return middle ? middle->center->Position() : Vector2();
}

Framework::Vector2 Corpse::get__Followable_Velocity()
{
    Physics::Body* middle = get_BodyMiddle();
    return middle ? middle->center->Velocity() : Vector2();
}

bool Corpse::_Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes)
{
    // Set before any test, so the caller gets true even when the body is refused.
    removeExistingSpikes = true;
    // Must come first: a getter may return null too, and a null body would then match a missing
    // lower point and count as impalable.
    if (!b)
        return false;
    if (b == get_BodyLower())
        return hasLower;
    if (b == get_BodyUpper())
        return hasUpper;
    // The middle belongs to both halves and stays impalable until both are gone.
    if (b == get_BodyMiddle())
        return hasLower || hasUpper;
    return false;
}

Engine::GameObject::Body* Corpse::_Impaleable_GetClosestPart(Vector2 position)
{
    Body* lower = get_BodyLower();
    Body* middle = get_BodyMiddle();
    Body* upper = get_BodyUpper();
    // With a point missing nothing is measured: the first one present is taken in the order upper,
    // middle, lower, and the result is null if none exists.
    if (!lower || !middle || !upper)
        return upper ? upper : (middle ? middle : lower);
    const float dl = SquaredDistance(lower->center->Position(), position);
    const float dm = SquaredDistance(middle->center->Position(), position);
    const float du = SquaredDistance(upper->center->Position(), position);
    // Ties go upwards, since each test is strict: squared distances 4, 4 and 9 from lower to upper
    // choose the middle, and three equal ones choose the upper.
    if (dl < dm && dl < du)
        return lower;
    if (dm < du)
        return middle;
    return upper;
}

Framework::Vector2 Corpse::_Impaleable_GetImpalementPosition(float t, Body* b)
{
    return b ? b->center->Interpolate(t) : Vector2();
}

Framework::Vector2 Corpse::_Impaleable_GetImpalementNormal(Body* b)
{
    if (b && b == get_BodyLower())
        return NormalOf(get_MiddleLower());
    if (b && b == get_BodyUpper())
        return NormalOf(get_UpperMiddle());
    // The middle touches both joints. It uses the upper one while the upper body is active and
    // otherwise falls back to the lower one.
    Body* upper = get_BodyUpper();
    return upper && upper->IsActive() ? NormalOf(get_UpperMiddle()) : NormalOf(get_MiddleLower());
}

Engine::GameObject::Body* Corpse::_Holdable_Hold(Body* body, GameObject*, Vector2 position, Vector2, Engine::HoldType,
                                                 float smoothness)
{
    // A negative smoothness asks for the default of 0.01; zero is passed on as it is.
    if (body)
        body->Hold(position, smoothness < 0 ? 0.01f : smoothness);
    return body;
}

// Corpse::Part

Scene::MaterialType Corpse::Part::get__Material_GetMaterial() { return Scene::MaterialType::BLOOD; }

// A part without a main body answers with an empty box, and the position and velocity queries
// below with zero vectors.
Engine::AABB Corpse::Part::get__Followable_AABB() { return mainBody ? mainBody->AABB() : Engine::AABB(); }

Framework::Vector2 Corpse::Part::_Followable_Position(float t)
{
    return mainBody ? mainBody->center->Interpolate(t) : Vector2();
}

Framework::Vector2 Corpse::Part::get__Followable_ChamberPosition()
{
    return mainBody ? mainBody->center->Position() : Vector2();
}

Framework::Vector2 Corpse::Part::get__Followable_Velocity()
{
    return mainBody ? mainBody->center->Velocity() : Vector2();
}

} // namespace Zividuz::Gameplay::Objects
