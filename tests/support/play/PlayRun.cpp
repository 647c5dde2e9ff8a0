/*
 * Plays the game headless for a test and gathers what it left behind: captured frames, log, step
 * count and state hash. Play builds a HeadlessRun and a host around it, runs the host to its end,
 * and reads the log once the host is gone. The menu, game and sandbox makers are global, so they
 * are saved before the run and put back after it. Each result with frames is also handed to a test
 * listener, which writes the pictures out only if the running test fails.
 */
#include "PlayRun.h"

#include "TestSupport.h"

#include "CLIParser.h"
#include "InputEvents.h"
#include "desktop/PlatformDesktop.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "host/HostMenuAudio.h"
#include "host/headless/HeadlessRun.h"
#include "gameplay/world/WorldModes.h"
#include "Program.h"
#include "menu/MenuMode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace TestSupport {

namespace {

using namespace Zividuz::Engine;

// The frames played in the running test, written out if it fails.
class FailedTestFrames : public testing::EmptyTestEventListener {
public:
    // The listener is made and registered on the first call and reused afterwards. It stores a
    // copy of the result, so the frames outlive the PlayResult the test holds, until the test
    // ends.
    static void Keep(const PlayResult& result)
    {
        static FailedTestFrames* listener = [] {
            auto* made = new FailedTestFrames;
            testing::UnitTest::GetInstance()->listeners().Append(made); // owned by gtest
            return made;
        }();
        if (!result.frames.empty())
            listener->kept.push_back(result);
    }

    void OnTestEnd(const testing::TestInfo& test) override
    {
        if (test.result() && test.result()->Failed() && !kept.empty()) {
            std::string name = std::string(test.test_suite_name()) + "." + test.name();
            // Parameterized tests have slashes in their names, which a path would take as folders:
            // "Sizes/Play.Runs/0" becomes "Sizes_Play.Runs_0".
            for (char& c : name)
                if (c == '/')
                    c = '_';
            const std::filesystem::path folder = TestOutputDir();
            // A full disk or an unwritable folder is reported as text, so that the exception
            // doesn't leave the listener and hide the test's own failure.
            try {
                for (const PlayResult& result : kept)
                    for (const auto& file : WriteFrames(result, folder, name))
                        std::cerr << "Frame written: " << file.string() << "\n";
            } catch (const std::exception& e) {
                std::cerr << "Frames not written: " << e.what() << "\n";
            }
        }
        // Cleared after passing tests too, or their frames would be written under the name of a
        // later failing one.
        kept.clear();
    }

private:
    std::vector<PlayResult> kept;
};

// The game's own first mode comes back whatever happens.
struct FirstModeSwap {
    // Copied at construction and restored by the destructor, so the makers also come back when the
    // run throws.
    GameModes::GameModeMaker saved = GameModes::createMenu;
    GameModes::GameModeMaker savedGame = GameModes::createGame;
    GameModes::GameModeMaker savedSandbox = GameModes::createSandbox;
    ~FirstModeSwap()
    {
        GameModes::createMenu = saved;
        GameModes::createGame = savedGame;
        GameModes::createSandbox = savedSandbox;
    }
};

} // namespace

// The reference points into this result's map, so it is valid only while the result lives. A
// missing step is recorded as a test failure first, then thrown, since there is no frame to
// return.
const PlayedFrame& PlayResult::Frame(uint64_t step) const
{
    const auto found = frames.find(step);
    if (found == frames.end()) {
        ADD_FAILURE() << "step " << step << " was not captured";
        throw std::out_of_range("step " + std::to_string(step) + " was not captured");
    }
    return found->second;
}

PlayResult PlayRun::Play(uint64_t steps)
{
    // Parsed before a host or data folder exists, so a script that throws here leaves nothing to
    // undo.
    std::optional<InputScript> parsed;
    if (!script.empty())
        parsed = InputScript::Parse(script, "script");
    Zividuz::CLIParser::Parse(arguments);
    TempDir data;
    // The temporary folder lives until Play returns, which keeps the log readable after the host
    // has ended.
    const std::filesystem::path root = dataFolder.empty() ? data.Path() : dataFolder;
    PlayResult result;
    // Input starts clean: nothing held from an earlier run or test.
    Framework::InputEvents::Shutdown();
    {
        // The run stops at every step for eachStep; only the captured ones keep their frames.
        std::vector<uint64_t> stops = capture;
        if (eachStep)
            for (uint64_t step = 0; step <= steps; ++step)
                stops.push_back(step);
        HeadlessRun run(std::move(parsed), stops,
                        [this, &result](EngineSystem& host, uint64_t step) {
                            const bool kept = std::find(capture.begin(), capture.end(), step) != capture.end();
                            // The frame is read before eachStep and inspect run, so changes they
                            // make to the game don't show in this step's picture.
                            if (kept)
                                result.frames[step] = PlayedFrame{step, ReadBackBuffer(host), ReadLowResPicture(host)};
                            if (eachStep)
                                eachStep(host, step);
                            if (kept && inspect)
                                inspect(host, step);
                        },
                        steps);
        // Declaration order matters: locals die in reverse, so the makers are restored while host
        // still exists, and run outlives the host that points to it.
        std::unique_ptr<EngineSystem> host;
        FirstModeSwap swap;
        if (firstMode)
            GameModes::createMenu = [this, &host](GameModeParams&) { return firstMode(*host); };

        EngineOptions options;
        options.dataRoot = root;
        options.createPlatform = [&root] {
            return std::make_unique<PlatformAPI::PlatformDesktop>(
                PlatformAPI::DesktopOptions{nullptr, root, std::vector<PlatformAPI::StorefrontCandidate>{}, {}});
        };
        options.createSettings = [](PlatformAPI::Platform& platform) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(platform);
        };
        options.headless = &run;
        host = std::make_unique<EngineSystem>(std::move(options));
        if (worldModes)
            Zividuz::Gameplay::InstallWorldModes(*host);
        if (menuMode && !firstMode)
            Zividuz::Menu::InstallMenuMode(
                *host, Zividuz::Program::Version(), [engine = host.get()] { return engine->ConfigValues(); },
                [engine = host.get()] { return std::make_unique<Zividuz::Engine::HostMenuAudio>(*engine); });
        ConfigurationFile* file = host->Settings()->File();
        file->videoFullscreen.SetValue(false);
        file->videoResolution.SetValue({windowWidth, windowHeight});
        // Runs after the window defaults are set and before Apply, so a test can override them and
        // its changes take effect.
        if (configure)
            configure(*file);
        file->Apply();
        // Dispose is called on both paths; after a failure the exception goes on to the test.
        try {
            host->Run();
        } catch (...) {
            host->Dispose();
            throw;
        }
        host->Dispose();
        // The host is destroyed before its log is read. If the file can't be opened, the log is
        // simply empty.
        host.reset();
        {
            std::ifstream in(root / "gamelog.txt", std::ios::binary);
            result.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        result.steps = run.StepsRun();
        result.stateHash = run.StateHash();
    }
    Framework::InputEvents::Shutdown();
    Zividuz::CLIParser::Parse({});
    FailedTestFrames::Keep(result);
    return result;
}

std::filesystem::path TestOutputDir()
{
    // A variable that is set but empty counts as unset. Otherwise the folder sits beside the test
    // program, or in the working directory if the program's link can't be read.
    if (const char* dir = std::getenv("VORLUNE_TEST_OUTPUT"); dir && *dir)
        return dir;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : program.parent_path()) / "test-output";
}

std::vector<std::filesystem::path> WriteFrames(const PlayResult& result, const std::filesystem::path& folder,
                                               const std::string& testName)
{
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    for (const auto& [step, frame] : result.frames) {
        const std::string stem = testName + "_step" + std::to_string(step);
        // The pairs hold pointers, so the pictures aren't copied. Step 30 gives "_step30.png" and
        // "_step30_lowres.png", and an empty picture is skipped along with its file name.
        for (const auto& [suffix, image] : {std::pair{"", &frame.backBuffer}, std::pair{"_lowres", &frame.lowRes}}) {
            if (image->Empty())
                continue;
            written.push_back(folder / (stem + suffix + ".png"));
            WritePng(written.back(), *image);
        }
    }
    return written;
}

} // namespace TestSupport
