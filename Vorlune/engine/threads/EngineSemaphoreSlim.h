#pragma once
#include <condition_variable>
#include <mutex>

namespace Zividuz::Engine {

// A counting semaphore that also records the highest number of holders it has seen.
class EngineSemaphoreSlim {
public:
    explicit EngineSemaphoreSlim(int maxConcurrency);

    void Wait();
    void Release();
    // Fails with "Not all threads were released." or "Too many threads were released."
    // unless every Wait has been matched by one Release.
    void Validate();

    int MaxUsedConcurrency();
    void SetMaxUsedConcurrency(int value);

private:
    const int maxConcurrency;
    int numberRunning = 0;
    int maxUsedConcurrency = 0;
    std::mutex lockObject;
    // A condition on the count rather than a one-slot event: several releases in a row each
    // let a waiter in, where an event would keep only one of their signals.
    std::condition_variable threads;
};

} // namespace Zividuz::Engine
