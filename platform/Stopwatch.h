/*
 * Counts elapsed milliseconds from a replaceable clock function. Stop adds the span since Start to
 * a total, and a reading taken while running adds the open span, so several runs accumulate until
 * Restart clears them.
 */
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace PlatformAPI {

// Milliseconds of a monotonic clock; tests pass their own.
using MillisecondClock = std::function<std::int64_t()>;

inline std::int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Measures elapsed time while running; created stopped.
class Stopwatch {
public:
    explicit Stopwatch(MillisecondClock clockSource = SteadyMilliseconds) : clock(std::move(clockSource)) {}

    void Start()
    {
        // A second Start must not move startedAt, or the time already running would be lost.
        if (!running) {
            startedAt = clock();
            running = true;
        }
    }
    void Stop()
    {
        if (running) {
            // Started at 100 and stopped at 250 adds 150.
            elapsed += clock() - startedAt;
            running = false;
        }
    }
    // From zero, running.
    void Restart()
    {
        elapsed = 0;
        startedAt = clock();
        running = true;
    }
    bool IsRunning() const { return running; }
    std::int64_t ElapsedMilliseconds() const { return elapsed + (running ? clock() - startedAt : 0); }

private:
    MillisecondClock clock;
    std::int64_t elapsed = 0;
    std::int64_t startedAt = 0;
    bool running = false;
};

} // namespace PlatformAPI
