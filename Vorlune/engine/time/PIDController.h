#pragma once
// Turns an error signal into a correction. There is no time step: the gains are per call,
// and callers call Update once per game step.
namespace Zividuz::Engine {

class PIDController {
public:
    PIDController(float kP, float kI, float kD) : kP(kP), kI(kI), kD(kD) {}

    void Reset()
    {
        error = 0;
        errorAcc = 0;
    }
    float Update(float newError)
    {
        const float prev = error;
        errorAcc += newError;
        error = newError;
        return (newError - prev) * kD + errorAcc * kI + kP * newError;
    }

private:
    float error = 0;
    float errorAcc = 0;
    float kP, kI, kD;
};

} // namespace Zividuz::Engine
