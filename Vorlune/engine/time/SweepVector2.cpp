/*
 * Moves a point toward its target per axis, along the straight line, or by a share of the
 * remaining distance. The time passed in decides the size of the move.
 */
#include "engine/time/SweepVector2.h"

#include "engine/math/VorluneVector2Extensions.h"

#include <algorithm>

namespace Zividuz::Engine {

using Framework::Vector2;

namespace {

float Toward(float current, float target, double d)
{
    if (target > current)
        return static_cast<float>(std::min<double>(target, current + d));
    if (target < current)
        return static_cast<float>(std::max<double>(target, current - d));
    return current;
}

} // namespace

void SweepVector2::IndepLinear(double d)
{
    current.X = Toward(current.X, target.X, d);
    current.Y = Toward(current.Y, target.Y, d);
}

void SweepVector2::ComputeLinearVector2Sewep(Vector2& current, Vector2 target, float sweepSpeed, double deltaTime)
{
    // Taken before the move, because the overshoot test below needs the original direction.
    const Vector2 dir = VorluneVector2Extensions::SafeNormalize(target - current);
    const double d = sweepSpeed * deltaTime;
    current.X = static_cast<float>(current.X + dir.X * d);
    current.Y = static_cast<float>(current.Y + dir.Y * d);
    // From (0,0) to (3,0) with a step of 5, X becomes 5, the dot product is -2, and the point
    // snaps back to 3.
    if (Vector2::Dot(target - current, dir) < 0.0f) // passed the target
        current = target;
}

void SweepVector2::Asymptotic(double dt)
{
    const double k = std::min(1.0, sweepSpeed * dt);
    current.X = static_cast<float>(current.X + k * (target.X - current.X));
    current.Y = static_cast<float>(current.Y + k * (target.Y - current.Y));
}

} // namespace Zividuz::Engine
