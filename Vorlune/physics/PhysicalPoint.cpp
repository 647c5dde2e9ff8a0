/*
 * Holds a point's motion state and moves it one step at a time. The setters first throw if the
 * point is handed to the collision thread; then, while the world reports being inside that thread,
 * they queue the change through HoldBack, and otherwise apply it at once. Update turns the
 * gathered force into motion, and SynchronizeWithMainThread clears the thread flag and refreshes
 * the display copies.
 */
#include "physics/PhysicalPoint.h"

#include "engine/math/Vector2Extensions.h"
#include "physics/PhysicsError.h"
#include "physics/PhysicsSystem.h"

namespace Zividuz::Physics {

PhysicalPoint::PhysicalPoint(Vector2 position, Vector2 velocity, float mass, float decay, float gravityMultiplier)
    : mass(mass),
      displayPosition(position),
      oldDisplayPosition(position),
      _position(position),
      _velocity(velocity),
      _oldPosition(position),
      decay(decay),
      gravityMultiplier(gravityMultiplier)
{
}

PhysicalPoint::PhysicalPoint(Vector2 position, float mass, float decay, float gravityMultiplier)
    : PhysicalPoint(position, Vector2(), mass, decay, gravityMultiplier)
{
}

PhysicalPoint::~PhysicalPoint()
{
    if (world)
        world->ForgetPoint(*this);
}

void PhysicalPoint::Assert(bool expected, bool guard)
{
    if (expected != guard)
        throw PhysicsError(PhysicsMessages::wrongThread);
}

void PhysicalPoint::SetWorld(PhysicsSystem* value)
{
    // Setting the same world again must not forget and re-register the point.
    if (world == value)
        return;
    // Runs before world is overwritten, because the previous world has to drop the point; a null
    // value then only detaches it.
    if (world)
        world->ForgetPoint(*this);
    world = value;
    if (world)
        world->RegisterPoint(*this);
}

// A point without a world is never held back, so its changes apply immediately.
bool PhysicalPoint::HeldBackByWorld() const { return world && world->IsInsideThread(); }

void PhysicalPoint::SetPosition(Vector2 value)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointPosition, *this, value);
    else
        ApplyPosition(value);
}

// Leaves _oldPosition and the velocity as they were, unlike ApplyTeleport and ApplyMove.
void PhysicalPoint::ApplyPosition(Vector2 value)
{
    _position = value;
    displayPosition = value;
}

void PhysicalPoint::SetVelocity(Vector2 value)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointVelocity, *this, value);
    else
        _velocity = value;
}

void PhysicalPoint::SetForce(Vector2 value)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointForce, *this, value);
    else
        _force = value;
}

Framework::Vector2 PhysicalPoint::OldPosition() const
{
    Assert(false, _isInThread);
    return _oldPosition;
}

void PhysicalPoint::SetOldPosition(Vector2 value)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointOldPosition, *this, value);
    else
        ApplyOldPosition(value);
}

void PhysicalPoint::ApplyOldPosition(Vector2 value)
{
    _oldPosition = value;
    oldDisplayPosition = value;
}

void PhysicalPoint::TeleportTo(Vector2 position)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointTeleport, *this, position);
    else
        ApplyTeleport(position);
}

// Old and new positions become equal and the velocity zero, so the jump leaves no motion behind.
// _force is kept and still acts in the next Update.
void PhysicalPoint::ApplyTeleport(Vector2 position)
{
    _position = position;
    _oldPosition = position;
    displayPosition = position;
    oldDisplayPosition = position;
    _velocity = Vector2();
    displayVelocity = Vector2();
}

void PhysicalPoint::MoveTo(Vector2 position)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointMove, *this, position);
    else
        ApplyMove(position);
}

void PhysicalPoint::ApplyMove(Vector2 position)
{
    // Saved before _position changes, as the velocity is their difference: moving from (10, 0) to
    // (13, 4) gives (3, 4).
    _oldPosition = _position;
    _position = position;
    _velocity = position - _oldPosition;
    displayVelocity = _velocity;
    oldDisplayPosition = displayPosition;
    displayPosition = position;
}

void PhysicalPoint::AddForce(Vector2 force)
{
    Assert(false, _isInThread);
    if (HeldBackByWorld())
        world->HoldBack(HeldChange::PointAddForce, *this, force);
    else
        _force += force;
}

void PhysicalPoint::Update()
{
    // No time delta enters, so velocity is in distance per step. Force (4, 0) on mass 2 adds (2,
    // 0); mass must not be zero.
    const Vector2 a = _force * (1.0f / mass);
    const Vector2 g = PhysicsSystem::gravity * gravityMultiplier;
    // decay scales this step's acceleration as well as the velocity carried over.
    _velocity = (_velocity + (a + g)) * decay;
    // Clamped before the move, so the limit also applies to this step's displacement.
    _velocity = Engine::Vector2Extensions::Clamp(_velocity, 50.0f);
    _position += _velocity;
    // A force lasts one step; a steady push has to be added again before every Update.
    _force = Vector2();
}

void PhysicalPoint::SynchronizeWithMainThread()
{
    _isInThread = false;
    // Points from the new position back to the old one, so adding it to _position restores the
    // old: from x 10 to 10.5, d is -0.5 and the point is still shown at 10.
    const Vector2 d = _oldPosition - _position;
    // Taken before displayPosition is overwritten, so the pair holds the previous and the current
    // shown position.
    oldDisplayPosition = displayPosition;
    displayPosition = _position;
    // Under a pixel of motion the point keeps showing where it was: no sub-pixel jitter.
    if (d.LengthSquared() < 1.0f)
        displayPosition = _position + d;
    displayVelocity = _velocity;
}

} // namespace Zividuz::Physics
