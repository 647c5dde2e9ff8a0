// The game from process start through its loading screen (fades and all thirteen steps) to its
// first frame after loading, and from there to its exit: it is started with
// VORLUNE_EXIT_AFTER_FRAMES=1 (frames count from the end of loading) under the offscreen driver,
// each run with a fresh, empty data folder (a first start: settings written, log created).
// The first frame ends when
// the game announces it is unloading its content, the first line it writes after that frame;
// the exit is the rest of the run. The reference starts a program that does nothing.
//
// Headless runs of 600 game steps, without and with one captured frame, against a headless
// run of one step: the differences are the cost of the steps (each drawn at the offscreen
// driver's full-screen size) and of one capture. Each run also gets a fresh data folder, which
// receives the capture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view firstFrameDone = "Unloading game content...";

std::string GamePath()
{
    if (const char* path = std::getenv("VORLUNE_EXE"))
        return path;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Vorlune" / "Vorlune").string();
}

struct Timings {
    double firstFrame = 0; // seconds from start to the first frame's end
    double exit = 0;       // seconds from there to the process's end
    bool ok = false;
};

// One run of the program with its standard output read through a pipe; marker empty: the
// whole run counts as the first part.
Timings RunOnce(const std::string& program, std::string_view marker)
{
    Timings timings;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return timings;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (!started) {
        close(pipeEnds[0]);
        return timings;
    }
    Clock::time_point markerSeen{};
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
        if (markerSeen == Clock::time_point{} && !marker.empty() && output.find(marker) != std::string::npos)
            markerSeen = Clock::now();
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const Clock::time_point end = Clock::now();
    if (marker.empty())
        markerSeen = end;
    if (markerSeen == Clock::time_point{} || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return timings;
    timings.firstFrame = std::chrono::duration<double>(markerSeen - start).count();
    timings.exit = std::chrono::duration<double>(end - markerSeen).count();
    timings.ok = true;
    return timings;
}

// part 0: start to first frame; part 1: first frame to exit.
void Measure(benchmark::State& state, const std::string& program, std::string_view marker, int part,
             bool captureInData = false)
{
    for (auto _ : state) {
        char data[] = "/tmp/vorlune_startup_XXXXXX";
        if (!mkdtemp(data)) {
            state.SkipWithError("could not make a data folder");
            break;
        }
        setenv("XDG_DATA_HOME", data, 1);
        if (captureInData)
            setenv("VORLUNE_CAPTURE_DIR", data, 1);
        const Timings timings = RunOnce(program, marker);
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
        if (!timings.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(part == 0 ? timings.firstFrame : timings.exit);
    }
}

void EmptyProgram(benchmark::State& state)
{
    Measure(state, "/bin/true", {}, 0);
}

void GameToFirstFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", "1", 1);
    Measure(state, GamePath(), firstFrameDone, 0);
}

void GameExitAfterFirstFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", "1", 1);
    Measure(state, GamePath(), firstFrameDone, 1);
}

// A headless run ended after `steps` steps, capturing the last one when asked.
void HeadlessRun(benchmark::State& state, int steps, bool capture)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", std::to_string(steps + 1).c_str(), 1);
    setenv("VORLUNE_PRINT_STATE_HASH", "1", 1);
    if (capture)
        setenv("VORLUNE_CAPTURE", std::to_string(steps).c_str(), 1);
    Measure(state, GamePath(), {}, 0, true);
    for (const char* variable : {"VORLUNE_PRINT_STATE_HASH", "VORLUNE_CAPTURE", "VORLUNE_CAPTURE_DIR"})
        unsetenv(variable);
}

void HeadlessOneStep(benchmark::State& state) { HeadlessRun(state, 1, false); }
void Headless600Steps(benchmark::State& state) { HeadlessRun(state, 600, false); }
void Headless600StepsCapturingTheLast(benchmark::State& state) { HeadlessRun(state, 600, true); }

} // namespace

BENCHMARK(EmptyProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(GameToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(GameExitAfterFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(HeadlessOneStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Headless600Steps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Headless600StepsCapturingTheLast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
