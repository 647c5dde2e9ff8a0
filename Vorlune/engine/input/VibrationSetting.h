#pragma once
// One kind of rumble: a priority and a three-point envelope with two time marks per motor.
#include <array>

namespace Zividuz::Engine {

class VibrationSetting {
public:
    constexpr VibrationSetting(int priority, std::array<float, 3> hiFreqCurve, std::array<float, 3> lowFreqCurve,
                     std::array<float, 2> hiFreqTiming, std::array<float, 2> lowFreqTiming,
                     bool overtakeSamePriority, bool lerp)
        : overtakeSamePriority(overtakeSamePriority), lerp(lerp), priority(priority), hiFreqCurve(hiFreqCurve),
          lowFreqCurve(lowFreqCurve), hiFreqTiming(hiFreqTiming), lowFreqTiming(lowFreqTiming)
    {
    }

    const bool overtakeSamePriority;
    const bool lerp;
    const int priority; // lower is more important
    const std::array<float, 3> hiFreqCurve;
    const std::array<float, 3> lowFreqCurve;
    const std::array<float, 2> hiFreqTiming; // seconds from the start
    const std::array<float, 2> lowFreqTiming;
};

} // namespace Zividuz::Engine
