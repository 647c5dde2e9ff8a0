#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct GameRun {
    int status = -1; // exit code, or -1 when the game did not exit by itself
    std::string out, err;
};

// Runs the game for 60 frames with the given data folder. With a limit, no file of the game
// may grow past that many bytes and a write beyond it fails, as on a full disk.
GameRun RunGame(const std::filesystem::path& dataHome, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", "60", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // See GameSmokeTests: the driver's own allocations are not the game's leaks.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    int out[2], err[2];
    GameRun run;
    if (pipe(out) != 0 || pipe(err) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        char program[] = VORLUNE_EXECUTABLE;
        char* argv[] = {program, nullptr};
        execve(program, argv, environ);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Both pipes are drained as the game writes, so it never blocks on a full one.
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&run.out, &run.err};
    int open = 2;
    while (pid > 0 && open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    unsetenv("VORLUNE_EXIT_AFTER_FRAMES");
    unsetenv("ASAN_OPTIONS");
    return run;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(GameOnAFullDisk, TheLogStopsWithOneLineAndTheGameRunsOnLosingNoSettings)
{
    TestSupport::TempDir data;
    const std::filesystem::path folder = data.Path() / "Drelka" / "Vorlune";
    ASSERT_EQ(RunGame(data.Path()).status, 0);
    const std::string settings = ReadFile(folder / "settings.json");
    ASSERT_FALSE(settings.empty());

    const rlim_t limit = 1024;
    const GameRun full = RunGame(data.Path(), limit);
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.err, "The log file \"" + (folder / "gamelog.txt").string() + "\" stopped: " +
                            std::strerror(EFBIG) + ". Nothing more is written to it.\n");
    EXPECT_EQ(std::filesystem::file_size(folder / "gamelog.txt"), limit);
    EXPECT_EQ(ReadFile(folder / "settings.json"), settings);

    // A settings write that can't be completed is reported and leaves no part of a file.
    std::filesystem::remove(folder / "settings.json");
    const GameRun unsaved = RunGame(data.Path(), limit);
    EXPECT_EQ(unsaved.status, 0) << unsaved.err;
    EXPECT_NE(unsaved.out.find("ERROR: Could not write '" + (folder / "settings.json_tmp").string() + "': " +
                               std::strerror(EFBIG)),
              std::string::npos)
        << unsaved.out;
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json_tmp"));
}
