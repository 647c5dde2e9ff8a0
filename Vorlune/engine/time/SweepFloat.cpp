/*
 * Moves a float toward its target, either by a fixed distance or by a share of what remains.
 */
#include "engine/time/SweepFloat.h"

#include <algorithm>

namespace Zividuz::Engine {

void SweepFloat::ComputeLinearSweep(float& current, float target, float sweepSpeed, double deltaTime)
{
    const double d = sweepSpeed * deltaTime;
    if (target > current)
        current = static_cast<float>(std::min<double>(target, current + d));
    else if (target < current)
        current = static_cast<float>(std::max<double>(target, current - d));
}

void SweepFloat::Asymptotic(double dt)
{
    // Capped so a long frame lands on the target: speed 10 over 0.2 s gives 1, not 2.
    const double k = std::min(1.0, sweepSpeed * dt);
    current = static_cast<float>(current + k * (target - current));
}

} // namespace Zividuz::Engine
