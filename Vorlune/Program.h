#pragma once
// Kept free of includes from the rest of the game: engine and physics threads call into it.
#include <string>
#include <string_view>
#include <thread>

namespace Zividuz {

class Program {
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

} // namespace Zividuz
