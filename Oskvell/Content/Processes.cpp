/*
 * Starts child programs without waiting for them and looks programs up on PATH. The ids of started
 * children sit in one list shared by the whole process: StartDetached adds to it and ReapFinished
 * takes the ended ones out. StartDetached reaps before each start, so the list does not grow with
 * children that ended long ago.
 */
#include "Content/Processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace Oskvell::Content {

namespace {

// Children not yet reaped; they would stay zombies until the tool ends.
std::vector<pid_t>& Children()
{
    static std::vector<pid_t> children;
    return children;
}

} // namespace

void Processes::StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    ReapFinished();
    std::string name = program.string();
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(name);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of owned, so owned must not change until posix_spawn
    // has returned.
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Room is made before the start, so push_back cannot throw once the child runs and lose its
    // id.
    Children().reserve(Children().size() + 1);
    pid_t child = 0;
    // glibc's posix_spawn reports a failed exec as its result, so a missing program is an error here.
    const int result = posix_spawn(&child, name.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0)
        throw std::runtime_error("Could not start \"" + name + "\": " + std::strerror(result));
    Children().push_back(child);
}

std::filesystem::path Processes::FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry, as in "/bin::/usr/bin", is skipped rather than taken as the current
        // folder.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

void Processes::ReapFinished()
{
    std::vector<pid_t>& children = Children();
    std::erase_if(children, [](pid_t child) {
        int status = 0;
        const pid_t result = waitpid(child, &status, WNOHANG);
        // A result of 0 means still running and keeps the entry; a failed wait drops it, as asking
        // again would not help.
        return result == child || result < 0;
    });
}

std::size_t Processes::RunningCount()
{
    return Children().size();
}

} // namespace Oskvell::Content
