#pragma once
// Remembers a state, the engine time it was entered and how many steps ago, and tells
// subscribers about each change.
#include "Event.h"
#include "engine/time/IEngineTime.h"

#include <cstdint>

namespace Zividuz::Engine {

template <class State>
class StateTracker {
public:
    // Called with the old and the new state. Subscribing and unsubscribing are thread-safe.
    using StateChangeEvent = PlatformAPI::Event<State, State>;

    StateTracker(const IEngineTime& engine, State initState) : engine(&engine) { SetState(initState, true); }

    // Does nothing when newState equals the current state, unless force is set.
    void SetState(State newState, bool force = false)
    {
        if (!(newState == CurrentState) || force) {
            stateFrames = 0;
            stateTime = engine->Time();
            OnStateChange.Invoke(CurrentState, newState);
            CurrentState = newState;
        }
    }
    // The owner calls it once per step.
    void Update() { ++stateFrames; }

    int64_t StateFrames() const { return stateFrames; }
    double StateTime() const { return stateTime; }

    // Writing it directly skips the bookkeeping and the callbacks.
    State CurrentState{};
    StateChangeEvent OnStateChange;

private:
    const IEngineTime* engine;
    int64_t stateFrames = 0;
    double stateTime = 0;
};

} // namespace Zividuz::Engine
