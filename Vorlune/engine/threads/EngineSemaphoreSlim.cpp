/*
 * Counts holders under one mutex: Wait blocks until the count is below the limit and raises it,
 * Release lowers it and wakes a waiter. With a limit of 2, a third Wait sleeps until a Release
 * brings the count to 1.
 */
#include "engine/threads/EngineSemaphoreSlim.h"

#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

EngineSemaphoreSlim::EngineSemaphoreSlim(int maxConcurrency) : maxConcurrency(maxConcurrency)
{
}

void EngineSemaphoreSlim::Wait()
{
    std::unique_lock lock(lockObject);
    threads.wait(lock, [this] { return numberRunning < maxConcurrency; });
    ++numberRunning;
    if (numberRunning > maxUsedConcurrency)
        maxUsedConcurrency = numberRunning;
}

void EngineSemaphoreSlim::Release()
{
    {
        std::lock_guard lock(lockObject);
        // The count may go below zero here; Validate is what reports an unmatched Release.
        --numberRunning;
    }
    threads.notify_one();
}

void EngineSemaphoreSlim::Validate()
{
    std::lock_guard lock(lockObject);
    if (numberRunning > 0)
        throw EngineException("Not all threads were released.");
    if (numberRunning < 0)
        throw EngineException("Too many threads were released.");
}

int EngineSemaphoreSlim::MaxUsedConcurrency()
{
    std::lock_guard lock(lockObject);
    return maxUsedConcurrency;
}

void EngineSemaphoreSlim::SetMaxUsedConcurrency(int value)
{
    std::lock_guard lock(lockObject);
    maxUsedConcurrency = value;
}

} // namespace Zividuz::Engine
