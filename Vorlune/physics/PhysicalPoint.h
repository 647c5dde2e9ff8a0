#pragma once
#include "Vector2.h"

namespace Zividuz::Physics {

class PhysicsSystem;

// A mass point: position, velocity and accumulated force, integrated once per step. The display
// copies are refreshed only when the collision thread hands the point back, so drawing code can
// read them while the thread still works on the physical fields.
class PhysicalPoint {
public:
    using Vector2 = Framework::Vector2;

    PhysicalPoint(Vector2 position, Vector2 velocity, float mass, float decay, float gravityMultiplier);
    PhysicalPoint(Vector2 position, float mass, float decay, float gravityMultiplier);
    ~PhysicalPoint();
    PhysicalPoint(const PhysicalPoint&) = delete;
    PhysicalPoint& operator=(const PhysicalPoint&) = delete;

    float mass;
    bool _isInThread = false;
    Vector2 displayPosition;
    Vector2 displayVelocity;
    Vector2 oldDisplayPosition;
    // Physical fields: bodies, joints and the collision pass use them directly.
    Vector2 _position;
    Vector2 _force;
    Vector2 _velocity;
    Vector2 _oldPosition;
    bool receiveForces = false;
    float decay;
    float gravityMultiplier;
    bool isDestroyed = false;

    // Guarded accessors: they throw while the point belongs to the collision thread. Changes to a
    // point of a body that stays on the main thread (a static partner the pass may still touch)
    // are held back by the world while its collision thread works and applied when it is done.
    // The getters are read many times a step: inline, with the guard's throw out of line.
    Vector2 Position() const
    {
        Guard();
        return _position;
    }
    void SetPosition(Vector2 value);
    Vector2 Velocity() const
    {
        Guard();
        return _velocity;
    }
    void SetVelocity(Vector2 value);
    Vector2 Force() const
    {
        Guard();
        return _force;
    }
    void SetForce(Vector2 value);
    Vector2 OldPosition() const;
    void SetOldPosition(Vector2 value);
    void TeleportTo(Vector2 position);
    void MoveTo(Vector2 position);
    void AddForce(Vector2 force);

    void Prepare() { _oldPosition = _position; }
    void Update();
    void PrepareForThreading() { _isInThread = true; }
    void SynchronizeWithMainThread();

    Vector2 Interpolate(float t) const { return oldDisplayPosition * (1.0f - t) + displayPosition * t; }

    // Throws the thread message when the two differ.
    static void Assert(bool expected, bool guard);
    void Guard() const
    {
        if (_isInThread) [[unlikely]]
            Assert(false, true);
    }

    // The world whose collision thread may touch this point; set by the body that adopts it.
    PhysicsSystem* World() const { return world; }
    void SetWorld(PhysicsSystem* value);

private:
    friend class PhysicsSystem;
    bool HeldBackByWorld() const;
    void ApplyPosition(Vector2 value);
    void ApplyOldPosition(Vector2 value);
    void ApplyTeleport(Vector2 position);
    void ApplyMove(Vector2 position);

    PhysicsSystem* world = nullptr;
};

} // namespace Zividuz::Physics
