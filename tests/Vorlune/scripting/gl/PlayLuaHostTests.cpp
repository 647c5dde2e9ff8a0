// The level with a Lua sequence, played headless through the real game: its script's lines
// reach the game's log.
#include "engine/services/IEngine.h"
#include "host/EngineSystem.h"

#include "play/PlayRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts matches that do not overlap, as the search resumes after each whole match: "aa" occurs
// once in "aaa". The text sought must not be empty, or the search would never move on.
std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TestSupport::PlayRun LuaHostRun()
{
    TestSupport::PlayRun run;
    run.worldModes = true;
    run.arguments = {"-level", "lua_host"};
    return run;
}

TEST(PlayLuaHost, TheSequencesScriptRunsInItsSandboxAndPrintsEverySecond)
{
    const TestSupport::PlayResult played = LuaHostRun().Play(300);
    const std::string& log = played.log;
    EXPECT_EQ(CountOf(log, "lua_host: sandbox true true true true"), 1u) << log;
    EXPECT_EQ(CountOf(log, "lua_host: create nil true 1.5"), 1u) << log;
    EXPECT_EQ(CountOf(log, "lua_host: level loaded false"), 1u) << log;
    std::size_t at = log.find("lua_host: level loaded false");
    // Each line must be found further on than the one before, starting from the level-loaded line.
    // At 60 steps a second these are seconds 1 to 4; the run's last step, 300, is left out.
    for (int step = 60; step <= 240; step += 60) {
        const std::string line = "lua_host: step " + std::to_string(step);
        const std::size_t next = log.find(line);
        ASSERT_NE(next, std::string::npos) << line << log;
        EXPECT_GT(next, at) << "in order: " << line;
        at = next;
    }
    EXPECT_EQ(log.find("Lua scripts are not available"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST(PlayLuaHost, TheCheckpointItSavedRunsTheScriptAgainAsRestored)
{
    TestSupport::PlayRun run = LuaHostRun();
    run.capture = {120};
    run.inspect = [](Zividuz::Engine::EngineSystem& engine, uint64_t step) {
        // Restores in the middle of the run, leaving 80 of the 200 steps for the script to start
        // again.
        if (step == 120)
            engine.LoadStateOrMenu();
    };
    const TestSupport::PlayResult played = run.Play(200);
    // One creation from the first start and one from the restore; only the restored one reports
    // the level as loaded.
    EXPECT_EQ(CountOf(played.log, "lua_host: create nil true 1.5"), 2u) << played.log;
    EXPECT_EQ(CountOf(played.log, "lua_host: level loaded true"), 1u) << played.log;
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
}

} // namespace
