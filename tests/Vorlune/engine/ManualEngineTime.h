#pragma once
// A settable engine clock for tests.
#include "engine/time/IEngineTime.h"

namespace TestSupport {

class ManualEngineTime : public Zividuz::Engine::IEngineTime {
public:
    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return scaledDeltaTimeTicks; }

    double time = 0;
    int64_t scaledDeltaTimeTicks = 166666;
};

} // namespace TestSupport
