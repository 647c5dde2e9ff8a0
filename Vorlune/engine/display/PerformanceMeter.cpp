/*
 * Measures spans of time against stored start points and derives the frame rate from a running
 * count. Both sources can be injected, and Now and Allocated fall back to the process's own clock
 * and allocator.
 */
#include "engine/display/PerformanceMeter.h"

#include "engine/threads/Stopwatch.h"

#include <malloc.h>

namespace Zividuz::Engine {

PerformanceMeter::PerformanceMeter(TimeSource timeSource, AllocationSource allocatedSource)
    : time(std::move(timeSource)), allocated(std::move(allocatedSource))
{
    stopwatchStart = subStopwatchStart = accurateFPSCounterStart = Now();
}

int64_t PerformanceMeter::Now() const
{
    return time ? time() : Stopwatch::MonotonicNanoseconds();
}

int64_t PerformanceMeter::Allocated() const
{
    // Without a per-thread allocation counter, the bytes the allocator has handed out.
    return allocated ? allocated() : static_cast<int64_t>(mallinfo2().uordblks);
}

double PerformanceMeter::Seconds(int64_t startNanoseconds) const
{
    // The integer division drops the rest: 1,234,567 ns becomes 12,345 ticks, or 0.0012345 s.
    const int64_t ticks = (Now() - startNanoseconds) / 100;
    return static_cast<double>(ticks) / 10'000'000.0;
}

void PerformanceMeter::CountFramerate()
{
    // The frame that closes a window is counted into the next one.
    if (Seconds(accurateFPSCounterStart) > 1.0) {
        framerate = frames / Seconds(accurateFPSCounterStart);
        frames = 0;
        accurateFPSCounterStart = Now();
    }
    ++frames;
}

} // namespace Zividuz::Engine
