#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Oskvell::Content {

// Programs the tool starts and does not wait for: an argument vector, never a shell.
class Processes {
public:
    // Starts program with the arguments after its own name; throws std::runtime_error with the
    // system's message when it cannot be started (an exec failure included).
    static void StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // The program's full path from the folders of PATH, or empty.
    static std::filesystem::path FindOnPath(const std::string& name);
    // Collects the exit status of every started program that has ended, without blocking.
    static void ReapFinished();
    static std::size_t RunningCount();
};

} // namespace Oskvell::Content
