#pragma once
#include "engine/display/PostprocessingEffect.h"

namespace Zividuz::Engine {

// The full-screen fade: each step its drawn amount takes its sweep's value, then the sweep
// moves toward its target by its speed / 60. Its level is 0 when clear and 1 when black.
class IFadeOutEffect : public PostprocessingEffect {
public:
    virtual void StepUpdate() = 0;
    virtual float Level() const = 0;
    // Clamped to [0, 1]; value and target at once.
    virtual void SetLevel(float value) = 0;
    virtual float Target() const = 0;
    virtual void SetTarget(float target) = 0;
    // Clearing: some black left and the target clear.
    virtual bool IsFadingOut() const = 0;
    // Fully black and staying so.
    virtual bool IsMax() const = 0;
};

} // namespace Zividuz::Engine
