#pragma once
// Calls a callback with a stored value once a delay has passed: at most once per scheduling,
// from Update or FastForward, whichever comes first.
#include "engine/time/IEngineTime.h"

#include <functional>
#include <utility>

namespace Zividuz::Engine {

template <class T>
class Timeout {
public:
    using Callback = std::function<void(T)>;

    Timeout(const IEngineTime& game, Callback onTimeout) : game(&game), onTimeout(std::move(onTimeout)) {}

    // Replaces a pending value, unless that one is important: it is delivered first.
    void Schedule(double t, T value) { Store(t, std::move(value), false); }
    // A later Schedule cannot drop this value; it delivers it first.
    void ScheduleImportant(double t, T value) { Store(t, std::move(value), true); }
    // The importance mark stays.
    void Unschedule() { isActive = false; }
    void FastForward()
    {
        if (!isActive)
            return;
        isActive = false;
        if (onTimeout)
            onTimeout(nextValue);
    }
    void Update()
    {
        if (isActive && game->Time() - scheduleTime >= seconds)
            FastForward();
    }

    bool IsActive() const { return isActive; }
    // Time since scheduling (not the delay).
    float Seconds() const { return static_cast<float>(game->Time() - scheduleTime); }
    // Share of the delay passed; may exceed 1.
    float Lerp() const { return static_cast<float>((game->Time() - scheduleTime) / seconds); }
    const Callback& OnTimeout() const { return onTimeout; }

private:
    void Store(double t, T value, bool important)
    {
        scheduleTime = game->Time();
        seconds = t;
        if (isNextValueImportant)
            FastForward();
        isNextValueImportant = important;
        nextValue = std::move(value);
        isActive = true;
    }

    const IEngineTime* game;
    double scheduleTime = 0;
    double seconds = 0;
    bool isActive = false;
    Callback onTimeout;
    bool isNextValueImportant = false;
    T nextValue{};
};

} // namespace Zividuz::Engine
