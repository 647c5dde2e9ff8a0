/*
 * Scales a frame's ticks, then adds them to the game time and to an accumulator that yields whole
 * steps. ScaleFrame comes before AdvanceTime, which adds the stored scaled value.
 */
#include "engine/time/FixedStepClock.h"

#include "NumericCast.h"

#include <algorithm>

namespace Zividuz::Engine {

void FixedStepClock::ScaleFrame(int64_t elapsedTicks)
{
    scaledDeltaTimeTicks = Framework::SaturatingCast<int64_t>(static_cast<double>(elapsedTicks) * timeScale);
    if (lowFPSFrames > 0) {
        scaledDeltaTimeTicks = 0;
        --lowFPSFrames;
    }
}

int64_t FixedStepClock::AdvanceTime()
{
    timeTicks += scaledDeltaTimeTicks;
    time = static_cast<double>(timeTicks) * 1e-7;
    frameTime += scaledDeltaTimeTicks;
    // Rounds down: 166,666 ticks give 0 steps, 166,667 give 1.
    return frameTime * 60 / ticksPerSecond;
}

float FixedStepClock::Lerp() const
{
    return static_cast<float>(std::clamp(static_cast<double>(frameTime) / static_cast<double>(stepTicks), 0.0, 1.0));
}

} // namespace Zividuz::Engine
