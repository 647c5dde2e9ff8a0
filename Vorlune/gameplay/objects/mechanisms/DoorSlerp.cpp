/*
 * Turns time into a door's position: GetValue scales and clamps t, then ComputeDoorSlerp gives the
 * share of the way covered.
 */
#include "gameplay/objects/mechanisms/DoorSlerp.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

// A delay of 0.2 gives 1.25, so the door arrives at t = 0.8 and rests; delay must stay below 1.
DoorSlerp::DoorSlerp(Framework::Vector2 start, Framework::Vector2 end, float delay)
    : start(start), end(end), invScale(1.0f / (1.0f - delay))
{
}

float DoorSlerp::ComputeDoorSlerp(float x)
{
    if (x < slowClosingThreshold) {
        const float s = std::clamp(x * invSlowClosingThreshold, 0.0f, 1.0f);
        return lerpCoef * (s * s * (3.0f - 2.0f * s));
    }
    return lerpCoef + (x - slowClosingThreshold) * invSlowClosingScale;
}

Framework::Vector2 DoorSlerp::GetValue(Animation::AnimationState&, float, float t) const
{
    return start + (end - start) * ComputeDoorSlerp(std::clamp(t * invScale, 0.0f, 1.0f));
}

} // namespace Zividuz::Gameplay::Objects
