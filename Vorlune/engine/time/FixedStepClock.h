#pragma once
#include "engine/time/IEngineTime.h"

#include <cstdint>

namespace Zividuz::Engine {

// The host's clocks: turns the frame's variable elapsed time into game steps of 166,666 ticks,
// at most maxFrameSkip of them per frame; the time of further steps is dropped.
class FixedStepClock : public IEngineTime {
public:
    static constexpr int64_t stepTicks = 166'666;
    static constexpr int64_t ticksPerSecond = 10'000'000;
    static constexpr int maxFrameSkip = 2;

    // The frame's elapsed ticks times the time scale, truncated; zero while low-FPS frames
    // remain (each such frame uses one up).
    void ScaleFrame(int64_t elapsedTicks);
    // Adds the scaled frame to the game time and the step accumulator; returns how many steps
    // the accumulated time pays for (only the first maxFrameSkip of them are run).
    int64_t AdvanceTime();
    // Every computed step is paid for, whether it ran or not.
    void PaySteps(int64_t steps) { frameTime -= steps * stepTicks; }
    static int64_t StepsToRun(int64_t steps) { return steps < maxFrameSkip ? steps : maxFrameSkip; }

    // The frame length that makes the next step due: the accumulated time reaches a sixtieth
    // of a second (a tick more than stepTicks).
    int64_t TicksToNextStep() const
    {
        const int64_t due = (ticksPerSecond + 59) / 60;
        return frameTime < due ? due - frameTime : 0;
    }

    // How far the next step has come, 0 to 1.
    float Lerp() const;

    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return scaledDeltaTimeTicks; }

    double timeScale = 1.0;
    int64_t scaledDeltaTimeTicks = 0;
    int64_t timeTicks = 0;
    double time = 0.0;
    int64_t frameTime = 0;
    int32_t lowFPSFrames = 0;
};

} // namespace Zividuz::Engine
