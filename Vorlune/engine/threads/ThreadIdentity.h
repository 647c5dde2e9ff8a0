#pragma once
// Which thread is the main one and what the others are called: every layer that starts a
// thread names it here, below the program that records the main thread.
#include <string>
#include <string_view>
#include <thread>

namespace Zividuz::Engine {

class ThreadIdentity {
public:
    // Records the calling thread as the main thread (done once at start, before other threads).
    static void SetMainThreadId();
    static std::thread::id MainThreadId();

    // Names the calling child thread prefix + "_" + its thread number, the smallest number not
    // held by another living child thread, so names stay within the system's 15 characters.
    // Fails with "This function needs to be called in a child thread." on the main thread.
    static void InitChildThread(std::string_view prefix);

    // The calling thread's name as the system reports it.
    static std::string CurrentThreadName();
};

} // namespace Zividuz::Engine
