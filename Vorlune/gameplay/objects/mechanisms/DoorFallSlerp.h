/*
 * Moves a point from start to end with the square of the time, slow at first and fastest on
 * landing: at t = 0.5 a quarter is done.
 */
#pragma once
// A fall that accelerates to its end.
#include "animation/AnimationCurve.h"

#include "Vector2.h"

namespace Zividuz::Gameplay::Objects {

class DoorFallSlerp final : public Animation::Curves::StateCurve<Framework::Vector2> {
public:
    DoorFallSlerp(Framework::Vector2 start, Framework::Vector2 end) : start(start), end(end) {}

    Framework::Vector2 GetValue(Animation::AnimationState&, float, float t) const override
    {
        return start + (end - start) * (t * t);
    }

    const Framework::Vector2 start, end;
};

} // namespace Zividuz::Gameplay::Objects
