#pragma once
#include "engine/display/PostprocessingEffect.h"

namespace Zividuz::Engine {

// The full-screen fade: each step its drawn amount takes its sweep's value, then the sweep
// moves toward its target by its speed / 60.
class IFadeOutEffect : public PostprocessingEffect {
public:
    virtual void StepUpdate() = 0;
};

} // namespace Zividuz::Engine
