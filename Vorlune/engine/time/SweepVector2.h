#pragma once
// A point that moves toward its target at a set speed; see SweepFloat.
#include "engine/time/IEngineTime.h"
#include "Vector2.h"

namespace Zividuz::Engine {

class SweepVector2 {
public:
    SweepVector2(const IEngineTime& system, Framework::Vector2 start, float speed)
        : system(&system), current(start), target(start), sweepSpeed(speed)
    {
    }

    // Each axis on its own at sweepSpeed (a diagonal move is faster than sweepSpeed).
    void ProcessIndepLinearInUpdate() { IndepLinear(sweepSpeed * IEngineTime::fixedStepSeconds); }
    void ProcessIndepLinear() { IndepLinear(sweepSpeed * system->ScaledDeltaSeconds()); }
    void ProcessIndepLinear(const Framework::GameTime& time) { IndepLinear(sweepSpeed * IEngineTime::ElapsedSeconds(time)); }
    // The same with speed in place of sweepSpeed.
    void ProcessIndepLinear(float speed) { IndepLinear(system->ScaledDeltaSeconds() * speed); }

    // Along the straight line at sweepSpeed, stopping exactly at the target.
    void ProcessLinearInUpdate() { ComputeLinearVector2Sewep(current, target, sweepSpeed, IEngineTime::fixedStepSeconds); }
    void ProcessLinear() { ComputeLinearVector2Sewep(current, target, sweepSpeed, system->ScaledDeltaSeconds()); }
    void ProcessLinear(const Framework::GameTime& time)
    {
        ComputeLinearVector2Sewep(current, target, sweepSpeed, IEngineTime::ElapsedSeconds(time));
    }
    static void ComputeLinearVector2Sewep(Framework::Vector2& current, Framework::Vector2 target, float sweepSpeed,
                                          double deltaTime);

    void ProcessAsymptoticInUpdate() { Asymptotic(IEngineTime::fixedStepSeconds); }
    void ProcessAsymptotic() { Asymptotic(system->ScaledDeltaSeconds()); }
    void ProcessAsymptotic(const Framework::GameTime& time) { Asymptotic(IEngineTime::ElapsedSeconds(time)); }

    void Set(Framework::Vector2 value)
    {
        current = value;
        target = value;
    }

    const IEngineTime* system;
    Framework::Vector2 current;
    Framework::Vector2 target;
    float sweepSpeed;

private:
    void IndepLinear(double d);
    void Asymptotic(double dt);
};

} // namespace Zividuz::Engine
