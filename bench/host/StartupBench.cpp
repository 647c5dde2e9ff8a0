// Process start to the first presented frame: the game is started with
// VORLUNE_EXIT_AFTER_FRAMES=1 under the offscreen driver, so each run covers start-up, the
// first frame and its present, plus the shut-down (the figure is an upper bound). The
// reference starts a program that does nothing.
//
// Headless runs of 600 game steps, without and with one captured frame, against a headless
// run of one step: the differences are the cost of the steps (each drawn at the offscreen
// driver's full-screen size) and of one capture.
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

// A headless run ended after `steps` steps, capturing the last one when asked.
void HeadlessRun(benchmark::State& state, int steps, bool capture)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", std::to_string(steps + 1).c_str(), 1);
    setenv("VORLUNE_PRINT_STATE_HASH", "1", 1);
    char data[] = "/tmp/vorlune_headless_XXXXXX";
    if (mkdtemp(data)) {
        setenv("XDG_DATA_HOME", data, 1);
        setenv("VORLUNE_CAPTURE_DIR", data, 1);
    }
    if (capture)
        setenv("VORLUNE_CAPTURE", std::to_string(steps).c_str(), 1);
    Spawn(state, GamePath());
    for (const char* variable : {"VORLUNE_PRINT_STATE_HASH", "VORLUNE_CAPTURE", "VORLUNE_CAPTURE_DIR"})
        unsetenv(variable);
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}

void HeadlessOneStep(benchmark::State& state) { HeadlessRun(state, 1, false); }
void Headless600Steps(benchmark::State& state) { HeadlessRun(state, 600, false); }
void Headless600StepsCapturingTheLast(benchmark::State& state) { HeadlessRun(state, 600, true); }

void EmptyProgram(benchmark::State& state)
{
    Spawn(state, "/bin/true");
}

} // namespace

BENCHMARK(EmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(GameToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(HeadlessOneStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Headless600Steps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Headless600StepsCapturingTheLast)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
