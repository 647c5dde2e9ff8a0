/*
 * Steers the end of a three-point chain toward its rest bend by trading momentum between b and c;
 * a is only read. ComputeConstraint records the rest shape, and Update rebuilds the wanted place
 * of c from it each step. A joint made without ends needs ComputeConstraint once they are set.
 */
#include "physics/joints/FuzzyAngleJoint.h"

#include "Color.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"

namespace Zividuz::Physics {

using Engine::VorluneVector2Extensions;

namespace {
constexpr Framework::Color darkBlue{0, 0, 139, 255};
}

FuzzyAngleJoint::FuzzyAngleJoint(PhysicsSystem* system) : Constraint(system) {}

FuzzyAngleJoint::FuzzyAngleJoint(PhysicsSystem* system, PhysicalPoint* a, PhysicalPoint* b, PhysicalPoint* c)
    : Constraint(system), a(a), b(b), c(c)
{
    ComputeConstraint();
}

void FuzzyAngleJoint::ComputeConstraint()
{
    if (!b || !c)
        return;
    normalBC = VorluneVector2Extensions::SafeNormalize(c->_position - b->_position);
    if (a) {
        normalAB = VorluneVector2Extensions::SafeNormalize(b->_position - a->_position);
        // Dot and cross product of two unit vectors are the cosine and sine of the turn between
        // them.
        targetAngle = Vector2(Vector2::Dot(normalAB, normalBC), normalAB.X * normalBC.Y - normalAB.Y * normalBC.X);
    } else {
        // Update leaves normalAB alone when there is no a, so bend then measures the drift from
        // this rest direction.
        normalAB = normalBC;
        targetAngle = normalBC;
    }
    SetDistance((c->_position - b->_position).Length());
}

void FuzzyAngleJoint::Update()
{
    if (!b || !c)
        return;
    const float wB = b->mass / (b->mass + c->mass);
    const float wC = c->mass / (b->mass + c->mass);
    normalBC = VorluneVector2Extensions::SafeNormalize(c->_position - b->_position);
    Vector2 target;
    if (a) {
        normalAB = VorluneVector2Extensions::SafeNormalize(b->_position - a->_position);
        // Rotates the present a → b direction by the rest angle: (1, 0) with a targetAngle of (0,
        // 1) gives (0, 1).
        const Vector2 r(normalAB.X * targetAngle.X - normalAB.Y * targetAngle.Y,
                        normalAB.X * targetAngle.Y + normalAB.Y * targetAngle.X);
        target = b->_position + r * distance;
    } else {
        target = b->_position + targetAngle * distance;
    }
    const float bend = Vector2::Dot(normalBC, normalAB);
    float limit = maxPull;
    if (isBroken) {
        if (bend > 0.0f)
            return;
        limit = maxBrokenPull;
    }
    const Vector2 delta = target - c->_position;
    const Vector2 pull = Engine::Vector2Extensions::Clamp(delta, limit) * (hardness * hardness * spring);
    const Vector2 dir = VorluneVector2Extensions::SafeNormalize(delta);
    // The mass-weighted mean does not change as both velocities close a tenth of their gap to it,
    // so common stays valid for rc and rb below.
    const Vector2 common = b->_velocity * wB + c->_velocity * wC;
    c->_velocity += (common - c->_velocity) * 0.1f;
    b->_velocity += (common - b->_velocity) * 0.1f;
    const float rc = Vector2::Dot(c->_velocity - common, dir);
    const float rb = Vector2::Dot(b->_velocity - common, dir);
    // The weights are crossed to keep momentum: with b of mass 3 and c of mass 1, c takes 3/4 of
    // the pull and b 1/4 the other way.
    c->_velocity = c->_velocity - dir * rc + pull * wB;
    b->_velocity = b->_velocity - dir * rb - pull * wC;
    // Tested after the pull, so the breaking step still acts at full strength. A breakLimit of 0.5
    // breaks past 60 degrees, and nothing in this class clears the flag.
    if (breakLimit > bend)
        isBroken = true;
}

void FuzzyAngleJoint::DrawDebug(float t, IPhysicsDebugDraw& batch)
{
    if (!b || !c)
        return;
    if (a)
        batch.PutLine(a->Interpolate(t), b->Interpolate(t), darkBlue, darkBlue);
    batch.PutLine(b->Interpolate(t), c->Interpolate(t), darkBlue, darkBlue);
}

} // namespace Zividuz::Physics
