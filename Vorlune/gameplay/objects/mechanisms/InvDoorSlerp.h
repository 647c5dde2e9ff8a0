#pragma once
// The door's eased motion mirrored: it creeps first and eases last, starting after a delay.
#include "gameplay/objects/mechanisms/DoorSlerp.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

class InvDoorSlerp final : public Animation::Curves::StateCurve<Framework::Vector2> {
public:
    InvDoorSlerp(Framework::Vector2 start, Framework::Vector2 end, float delay = 0.0f)
        : start(start), end(end), delay(delay), invScale(1.0f / (1.0f - delay))
    {
    }

    Framework::Vector2 GetValue(Animation::AnimationState&, float, float t) const override
    {
        const float s = std::clamp((t - delay) * invScale, 0.0f, 1.0f);
        return start + (end - start) * (1.0f - DoorSlerp::ComputeDoorSlerp(1.0f - s));
    }

    const Framework::Vector2 start, end;
    const float delay, invScale;
};

} // namespace Zividuz::Gameplay::Objects
