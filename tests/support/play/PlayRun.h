#pragma once
// The real game played headless, for tests that try the game as a player would: the real
// host on SDL's offscreen driver with the checkout's Content/, a temporary data folder, input
// from a script (see Zividuz::Engine::InputScript) arriving as SDL events at its steps, one
// game step per frame. Frames of chosen steps are kept; when the test fails they are written
// as PNG files to the test output folder (TestOutputDir()).
//
//     TestSupport::PlayRun run;
//     run.script = "key down Right\nwait 30\nkey up Right\n";
//     run.capture = {30};
//     const TestSupport::PlayResult played = run.Play(40);
//     EXPECT_EQ(played.Frame(30).lowRes.At(0, 0), Framework::Color::Black());
#include "host/headless/FrameCapture.h"
#include "engine/configuration/ConfigurationFile.h"
#include "host/EngineSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

using Zividuz::Engine::Image;

struct PlayedFrame {
    uint64_t step = 0;
    // The whole window, and the game's low-resolution picture before scaling (empty when the
    // host has no screen of its own).
    Image backBuffer;
    Image lowRes;
};

struct PlayResult {
    uint64_t steps = 0;
    // The running mode's state hash after the last step (see GameSystem::StateHash).
    std::optional<uint64_t> stateHash;
    std::map<uint64_t, PlayedFrame> frames;
    // The game's log ("gamelog.txt" of its data folder) when the run ended.
    std::string log;

    // The frame of a captured step; fails the test (and throws) for a step not captured.
    const PlayedFrame& Frame(uint64_t step) const;
};

class PlayRun {
public:
    // The input script; empty: no input.
    std::string script;
    // Steps whose frames are kept; 0 is the first frame after loading, before any step.
    std::vector<uint64_t> capture;
    // The mode the game starts in; empty: the game's own menu.
    std::function<Zividuz::Engine::Owned<Zividuz::Engine::GameSystem>(Zividuz::Engine::EngineSystem&)> firstMode;
    // The command line the game starts with ("-level", "demo"); empty: none.
    std::vector<std::string> arguments;
    // The game world and the sandbox as the program sets them up (InstallWorldModes).
    bool worldModes = false;
    // The menu world as the program sets it up (InstallMenuMode), unless firstMode is set.
    bool menuMode = false;
    // Changes the settings before the game applies them.
    std::function<void(Zividuz::Engine::ConfigurationFile&)> configure;
    // Called at every captured step, after its frame is read, to look at the running game.
    std::function<void(Zividuz::Engine::EngineSystem&, uint64_t step)> inspect;
    // Called after every step (and at step 0), before inspect, keeping no frame: for tests that
    // act on the running game step by step.
    std::function<void(Zividuz::Engine::EngineSystem&, uint64_t step)> eachStep;
    // The window (windowed; smaller than the offscreen driver's 1024 x 768 desktop).
    // The data folder (settings, saves, log); empty: a fresh temporary one for this run.
    std::filesystem::path dataFolder;
    int windowWidth = 640;
    int windowHeight = 360;

    // Starts the game, plays `steps` steps and ends it. A bad script fails with its line.
    PlayResult Play(uint64_t steps);
};

// Where failed tests leave their frames: VORLUNE_TEST_OUTPUT, else "test-output" beside the
// test program.
std::filesystem::path TestOutputDir();
// Writes the frames as "<test>_step<N>.png" and "<test>_step<N>_lowres.png"; returns the files.
std::vector<std::filesystem::path> WriteFrames(const PlayResult& result, const std::filesystem::path& folder,
                                               const std::string& testName);

} // namespace TestSupport
