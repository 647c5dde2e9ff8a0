#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Starts the program with the extra environment entries and returns its exit status, or -1
// when it did not end by itself within the time.
int RunProgram(const std::string& path, const std::vector<std::string>& extraEnvironment, int seconds = 120)
{
    std::vector<std::string> entries(extraEnvironment);
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& s : entries)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -2;
    for (int waited = 0; waited < seconds * 10; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace

// The game's own run, with its log, is in GameSmokeTests.
TEST(Programs, TheToolOpensItsWindowAndStopsAfterTheGivenFrames)
{
    // Earlier entries win over the inherited ones of the same name (first match in getenv).
    const std::vector<std::string> env{"VORLUNE_EXIT_AFTER_FRAMES=60", "SDL_VIDEODRIVER=offscreen"};
    EXPECT_EQ(RunProgram(OSKVELL_EXECUTABLE, env), 0);
}
