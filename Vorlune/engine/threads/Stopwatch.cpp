/*
 * Adds up finished stretches in accumulated and measures the current one from startedAt.
 */
#include "engine/threads/Stopwatch.h"

#include <chrono>

namespace Zividuz::Engine {

// An empty source is replaced by the monotonic clock.
Stopwatch::Stopwatch(TimeSource source)
    : source(source ? std::move(source) : TimeSource(MonotonicNanoseconds))
{
}

void Stopwatch::Restart()
{
    accumulated = 0;
    startedAt = source();
    running = true;
}

void Stopwatch::Start()
{
    // A second Start must not move startedAt, or the time since the first would be lost.
    if (running)
        return;
    startedAt = source();
    running = true;
}

void Stopwatch::Stop()
{
    if (!running)
        return;
    accumulated += source() - startedAt;
    running = false;
}

void Stopwatch::Reset()
{
    accumulated = 0;
    running = false;
}

double Stopwatch::ElapsedMilliseconds() const
{
    // Reads without stopping: 2000000 ns accumulated plus 500000 running gives 2.5.
    const int64_t ns = accumulated + (running ? source() - startedAt : 0);
    return static_cast<double>(ns) / 1e6;
}

int64_t Stopwatch::MonotonicNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Zividuz::Engine
