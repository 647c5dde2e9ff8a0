#pragma once
// The large door's eased motion: 90 % of the way with a smooth start and stop in the first half
// of the time, the last 10 % at a constant creep in the second half.
#include "animation/AnimationCurve.h"

#include "Vector2.h"

namespace Zividuz::Gameplay::Objects {

class DoorSlerp final : public Animation::Curves::StateCurve<Framework::Vector2> {
public:
    static constexpr float lerpCoef = 0.9f;
    static constexpr float slowClosingThreshold = 0.5f;
    static constexpr float invSlowClosingThreshold = 2.0f;
    // Not 0.2: the creep must end at exactly 1 in single precision.
    static constexpr float invSlowClosingScale = 0.20000005f;

    DoorSlerp(Framework::Vector2 start, Framework::Vector2 end, float delay = 0.0f);

    static float ComputeDoorSlerp(float x);
    Framework::Vector2 GetValue(Animation::AnimationState& data, float random, float t) const override;

    const Framework::Vector2 start, end;
    const float invScale;
};

} // namespace Zividuz::Gameplay::Objects
