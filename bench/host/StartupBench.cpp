// Process start to the first presented frame: the game is started with
// VORLUNE_EXIT_AFTER_FRAMES=1 under the offscreen driver, so each run covers start-up, the
// first frame and its present, plus the shut-down (the figure is an upper bound). The
// reference starts a program that does nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string GamePath()
{
    if (const char* path = std::getenv("VORLUNE_EXE"))
        return path;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Vorlune" / "Vorlune").string();
}

void Spawn(benchmark::State& state, std::string program)
{
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ) != 0) {
            state.SkipWithError("could not start the program");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}

void GameToFirstFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", "1", 1);
    char data[] = "/tmp/vorlune_startup_XXXXXX";
    if (mkdtemp(data))
        setenv("XDG_DATA_HOME", data, 1);
    Spawn(state, GamePath());
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}

void EmptyProgram(benchmark::State& state)
{
    Spawn(state, "/bin/true");
}

} // namespace

BENCHMARK(EmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(GameToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
