#pragma once
// The two clock values of the engine host that sweeps, timers and time-outs read. The host
// implements it; tests use a settable double.
#include "GameTime.h"

#include <cstdint>

namespace Zividuz::Engine {

class IEngineTime {
public:
    static constexpr double fixedStepSeconds = 0.016666666666666666; // one game step, 1/60 s

    virtual ~IEngineTime() = default;
    // Game time in seconds.
    virtual double Time() const = 0;
    // This frame's duration after the console's time scale, in 100-ns ticks.
    virtual int64_t ScaledDeltaTimeTicks() const = 0;

    double ScaledDeltaSeconds() const { return static_cast<double>(ScaledDeltaTimeTicks()) * 1e-7; }
    // The frame's elapsed game time, for the members that take the framework's clock.
    static double ElapsedSeconds(const Framework::GameTime& time)
    {
        return static_cast<double>(time.ElapsedGameTime.Ticks()) / 1e7;
    }
};

} // namespace Zividuz::Engine
