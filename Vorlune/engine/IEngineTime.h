#pragma once
// The two clock values of the engine host that sweeps, timers and time-outs read. The host
// implements it; tests use a settable double.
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
};

} // namespace Zividuz::Engine
