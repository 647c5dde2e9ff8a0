// CollisionRoutines::PlatformerSphereCollision: a platformer box meeting a circle body.
#include <algorithm>
#include <cmath>

#include "physics/collision/CollisionRoutines.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SinglePointBody.h"

namespace Zividuz::Physics {

// Position corrections accumulate in outA and outB, while velocities are changed at once. The
// result can be true with nothing moved, as for a ghost match. Since n points from box to circle,
// pushes take A against it and B along it.
bool CollisionRoutines::PlatformerSphereCollision(PlatformerBody& platformer, SinglePointBody& sphere,
                                                  Vector2& outA, Vector2& outB)
{
    if (!platformer.isDynamic && !sphere.isDynamic)
        return false;
    if (Meets(sphere.collisionFlags, platformer.ghostCollision))
        return true;
    if (Meets(sphere.collisionFlags, platformer.allowPlatformerDynamicCollision)) {
        // The box stands on and walks against the circle with its sensors. A static box has no
        // sensors of this step, and its state belongs to the main thread: nothing happens.
        if (!platformer.isDynamic)
            return false;
        return platformer.ComputePlatformerDynamicCollision(sphere, outA);
    }
    PhysicalPoint& pa = *platformer.center;
    PhysicalPoint& pb = *sphere.center;
    const float rsum = sphere.radius + platformer.ColliderRadius();
    const Vector2 d = pb._position - pa._position;
    const float dist = d.Length();
    // Coincident centres give no direction, and a distance so tiny that its reciprocal overflows
    // is no better, so this comes before the division by dist.
    if (!std::isfinite(1.0f / dist)) {
        PushCoincidentApart(platformer, sphere);
        return true;
    }
    if (!(rsum > dist))
        return false;
    const Vector2 n = d / dist;
    const float pen = rsum - dist;
    if (platformer.isDynamic && sphere.isDynamic) {
        const float s = std::min(1.0f, sphere.sponge);
        const float r = std::min(1.0f, sphere.repel);
        const float mA = pa.mass, mB = pb.mass;
        const float M = mA + mB;
        if (M == 0.0f)
            return false;
        if (!(s > 0.0f))
            return true;
        const Vector2 vA = pa._velocity, vB = pb._velocity;
        const Vector2 vcm = (vA * mA + vB * mB) / M;
        const float C = Vector2::Dot(vA - vcm, n);
        const float D = Vector2::Dot(vB - vcm, n);
        const Vector2 H = n * C, G = n * D;
        const bool approaching = C >= 0.0f && D <= 0.0f;
        const Vector2 push = n * (r * s * pen);
        if (mA != mB) {
            if (r != 0.0f) {
                // Each body moves by the other's share of the mass: with mA = 1, mB = 3 and a push
                // of 4, A goes 3 back and B goes 1 forward.
                outA -= push * mB / M;
                outB += push * mA / M;
            }
            if (approaching) {
                // Momentum about the centre of mass is zero, so H * mA and G * mB cancel and
                // target equals vcm up to rounding. At s = 1 both bodies take that whole velocity;
                // equal masses lose only their parts along n.
                const Vector2 target = vcm + (H * mA + G * mB) / M;
                pa._velocity += (target - vA) * s;
                pb._velocity += (target - vB) * s;
            }
        } else {
            outA -= push / 2.0f;
            outB += push / 2.0f;
            if (approaching) {
                pa._velocity -= H * s;
                pb._velocity -= G * s;
            }
        }
        return true;
    }
    if (sphere.isDynamic) {
        const float vn = Vector2::Dot(pb._velocity, n);
        // With pen = 2 and vn = -3, outB gains 5 along n and the circle's speed along n becomes 0.
        outB += n * pen - n * vn;
        pb._velocity -= n * vn;
        return true;
    }
    if (!(sphere.sponge > 0.0f))
        return true;
    const Vector2 J = n * (sphere.sponge * Vector2::Dot(pa._velocity, n));
    // With sponge 0.5, pen 6 and speed 4 along n, J is 2 long: the box moves back about 1 + 2 = 3
    // and keeps speed 2.
    outA -= n * (sphere.sponge * pen) * 0.33333f + J;
    pa._velocity -= J;
    return true;
}

} // namespace Zividuz::Physics
