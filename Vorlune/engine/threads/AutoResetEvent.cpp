/*
 * Keeps one flag under a mutex, so repeated Sets before a wait count as one.
 */
#include "engine/threads/AutoResetEvent.h"

namespace Zividuz::Engine {

void AutoResetEvent::Set()
{
    {
        std::lock_guard lock(mutex);
        signalled = true;
    }
    changed.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard lock(mutex);
    signalled = false;
}

void AutoResetEvent::WaitOne()
{
    std::unique_lock lock(mutex);
    // The flag is rechecked on every wake-up and cleared under the same lock, so one waiter takes
    // it.
    changed.wait(lock, [this] { return signalled; });
    signalled = false;
}

} // namespace Zividuz::Engine
