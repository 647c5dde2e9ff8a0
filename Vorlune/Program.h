#pragma once
// The process entry; threads are named by Engine::ThreadIdentity (engine/threads).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace Zividuz {

namespace Engine {
class IEngineHost;
}

class Program {
public:
    static constexpr int64_t megabyte = 1048576;
    static constexpr int maxDelayMilliseconds = 5000;

    // What Main reaches outside itself; every empty member takes the running system's default.
    struct Environment {
        std::function<void(int milliseconds)> sleep;
        std::function<std::unique_ptr<Engine::IEngineHost>()> createHost;
        // Change to the folder of the program file, so "Content" resolves next to it.
        bool setWorkingDirectory = true;
    };

    // The process entry: returns when the last host has ended; a failure escaping a host's
    // frame loop is logged and continues outwards after the host is disposed.
    static void Main(std::span<const std::string> args);
    static void Main(std::span<const std::string> args, const Environment& environment);

    // The body of the process's main: Main, and a failure that ends it (logged by then where a
    // log exists) written to `errors` as one line, so the process ends with an exit code rather
    // than a signal. Returns 0, or 1 after a failure.
    static int Run(std::span<const std::string> args, std::ostream& errors);
    static int Run(std::span<const std::string> args, const Environment& environment, std::ostream& errors);

    // The "-delay" value in milliseconds, capped; 0 when it is not a whole number or negative.
    static int DelayMilliseconds(std::string_view value);

    // Makes Main create and run a fresh host after the current one ends.
    static void Restart();
    static bool MustRestart();

    static const std::string& Version();
};

} // namespace Zividuz
