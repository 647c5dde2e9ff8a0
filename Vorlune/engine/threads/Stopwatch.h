#pragma once
#include <cstdint>
#include <functional>

namespace Zividuz::Engine {

// A high-resolution stopwatch read in milliseconds. The time source can be replaced (tests).
class Stopwatch {
public:
    // Nanoseconds of a monotonic clock.
    using TimeSource = std::function<int64_t()>;

    explicit Stopwatch(TimeSource source = {});

    void Restart();           // zero, running
    void Start();             // resumes
    void Stop();
    void Reset();             // zero, stopped
    double ElapsedMilliseconds() const;
    bool IsRunning() const { return running; }

    static int64_t MonotonicNanoseconds();

private:
    TimeSource source;
    int64_t accumulated = 0;
    int64_t startedAt = 0;
    bool running = false;
};

} // namespace Zividuz::Engine
