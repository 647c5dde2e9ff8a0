#pragma once
// A value that moves toward its target at a set speed: linearly (units per second, never
// overshooting) or asymptotically (a fraction of the remaining distance per second). The
// value is read from current. "InUpdate" members advance one fixed game step, those taking a
// GameTime its elapsed time, the others the engine's scaled frame time.
#include "engine/time/IEngineTime.h"

namespace Zividuz::Engine {

class SweepFloat {
public:
    SweepFloat(const IEngineTime& system, float start, float speed)
        : system(&system), current(start), target(start), sweepSpeed(speed)
    {
    }

    void ProcessLinearInUpdate() { ComputeLinearSweep(current, target, sweepSpeed, IEngineTime::fixedStepSeconds); }
    void ProcessLinear() { ComputeLinearSweep(current, target, sweepSpeed, system->ScaledDeltaSeconds()); }
    void ProcessLinear(const Framework::GameTime& time)
    {
        ComputeLinearSweep(current, target, sweepSpeed, IEngineTime::ElapsedSeconds(time));
    }
    static void ComputeLinearSweep(float& current, float target, float sweepSpeed, double deltaTime);

    void ProcessAsymptoticInUpdate() { Asymptotic(IEngineTime::fixedStepSeconds); }
    void ProcessAsymptotic() { Asymptotic(system->ScaledDeltaSeconds()); }
    void ProcessAsymptotic(const Framework::GameTime& time) { Asymptotic(IEngineTime::ElapsedSeconds(time)); }

    void Set(float value)
    {
        current = value;
        target = value;
    }

    const IEngineTime* system;
    float current;
    float target;
    float sweepSpeed;

private:
    void Asymptotic(double dt);
};

} // namespace Zividuz::Engine
