#pragma once
#include <condition_variable>
#include <mutex>

namespace Zividuz::Engine {

// An event that releases one waiter per Set and then returns to unsignalled by itself.
// A Set with nobody waiting stays until the next wait takes it.
class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySignalled = false) : signalled(initiallySignalled) {}

    void Set();
    void Reset();
    void WaitOne();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled;
};

} // namespace Zividuz::Engine
