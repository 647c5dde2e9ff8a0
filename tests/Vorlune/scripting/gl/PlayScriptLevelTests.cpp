// `script_level` played through the real game with its own script: the sprout grows after 1 s,
// the camera sweeps to "lookout" from 6 s on. The level fades in over its first 4 s, so frames
// are compared with the same steps of a run whose mod replaces the script with an empty one
// (which also shows the mod's file winning). A checkpoint brings the script's nodes back
// connected, with their delays pending, and does not run the script again.
// The restore is the engine script's LoadStateOrMenu with a checkpoint_0 present.
#include "ScriptLevelPlay.h"
#include "PlayRun.h"
#include "TestSupport.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/world/GameWorld.h"
#include "saves/SaveManager.h"
#include "scripting/graph/EngineScriptContext.h"
#include "scripting/graph/GraphParser.h"
#include "scripting/graph/StringCharacterReader.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Engine::GameSystem;
using ScriptLevelPlay::Played;
using ScriptLevelPlay::SproutRegion;
using ScriptLevelPlay::UnscriptedMod;

enum class Run { SCRIPTED, PLAIN, RESTORED };

constexpr uint64_t saveStep = 30, restoreStep = 40;

Played Play(Run kind, uint64_t steps = 540)
{
    Played played;
    UnscriptedMod plain("script_level");
    TestSupport::PlayRun run;
    run.worldModes = true;
    run.arguments = {"-level", "script_level"};
    if (kind == Run::PLAIN)
        run.arguments = {"-runmod", plain.folder.Path().string(), "-level", "script_level"};
    run.capture = {30, 300, 400, 540};
    if (kind == Run::RESTORED)
        run.capture.push_back(restoreStep);
    run.inspect = [&](EngineSystem& engine, uint64_t step) {
        GameSystem* game = engine.CurrentSystem();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->Level(), nullptr);
        played.lookout = game->Level()->FindMarker("lookout");
        played.cameraAt[step] = game->Camera()->CenterPosition();
        played.screenAt[step] = game->Camera()->DisplayPositionFloat();
        played.trace << "step " << step << ": centre " << game->Camera()->CenterPosition().X << ", "
                     << game->Camera()->CenterPosition().Y << " sweeping " << game->Camera()->sweep.IsSweeping() << "\n";
        if (kind != Run::RESTORED)
            return;
        auto* world = dynamic_cast<Zividuz::Gameplay::GameWorld*>(game);
        ASSERT_NE(world, nullptr);
        if (step == saveStep) {
            ASSERT_TRUE(engine.SaveGames()->SaveCheckpoint(world, false));
        } else if (step == restoreStep) {
            for (int i = 0; i < 500 && engine.SaveGames()->IsProcessing(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_FALSE(engine.SaveGames()->IsProcessing());
            // The engine script's function: a checkpoint_0 exists, so it is restored at once.
            Zividuz::Scripting::EngineScriptContext context(engine);
            Zividuz::Scripting::GraphParser parser;
            Zividuz::Scripting::StringCharacterReader reader("LoadStateOrMenu();");
            parser.Parse(reader).Execute(context);
            played.restored = engine.IsNewGameModeScheduled();
        } else if (step > restoreStep) {
            EXPECT_EQ(world->LevelScript(), nullptr) << "a restored world runs no script";
        }
    };
    played.result = run.Play(steps);
    return played;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

void KeepFrames(std::initializer_list<std::pair<const Played*, const char*>> runs)
{
    if (testing::Test::HasFailure())
        for (const auto& [played, name] : runs)
            TestSupport::WriteFrames(played->result, TestSupport::TestOutputDir(), name);
}

} // namespace

TEST(PlayScriptLevel, ItsScriptGrowsTheSproutAfterOneSecondAndSweepsTheCameraToTheLookoutFromSix)
{
    // 600 steps (10 s) of each, with no error in either log.
    const Played scripted = Play(Run::SCRIPTED, 600);
    const Played plain = Play(Run::PLAIN, 600);

    for (uint64_t step : {30u, 300u})
        EXPECT_EQ(scripted.cameraAt.at(step), plain.cameraAt.at(step)) << "step " << step;
    const auto early = SproutRegion(scripted, 30);
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early, SproutRegion(plain, 30));
    EXPECT_NE(SproutRegion(scripted, 300), SproutRegion(plain, 300));

    const Vector2 lookout = scripted.lookout;
    EXPECT_GT(Vector2::Distance(scripted.cameraAt.at(300), lookout), 200.0f) << scripted.trace.str();
    EXPECT_LT(Vector2::Distance(scripted.cameraAt.at(400), lookout), 8.0f) << scripted.trace.str();
    for (uint64_t step : {400u, 540u})
        EXPECT_GT(Vector2::Distance(plain.cameraAt.at(step), lookout), 200.0f) << plain.trace.str();

    // The engine script's run and the level's; no red entry, and the mod's empty script ran
    // instead of the game's.
    EXPECT_EQ(CountOf(scripted.result.log, "Executing..."), 2u) << scripted.result.log;
    for (const Played* run : {&scripted, &plain}) {
        EXPECT_EQ(run->result.log.find("Error:"), std::string::npos) << run->result.log;
        EXPECT_EQ(run->result.log.find("ERROR"), std::string::npos) << run->result.log;
        EXPECT_EQ(run->result.log.find("File doesn't exist"), std::string::npos) << run->result.log;
    }
    const Played again = Play(Run::SCRIPTED, 600);
    ASSERT_TRUE(scripted.result.stateHash);
    EXPECT_EQ(again.result.stateHash, scripted.result.stateHash);
    KeepFrames({{&scripted, "PlayScriptLevel.scripted"}, {&plain, "PlayScriptLevel.plain"}});
}

TEST(PlayScriptLevel, ACheckpointBringsTheScriptsNodesBackConnectedWithoutRunningItAgain)
{
    const Played restored = Play(Run::RESTORED);
    ASSERT_TRUE(restored.restored) << restored.result.log;
    const Played plain = Play(Run::PLAIN);
    // Saved at 0.5 s, before the sprout's delay ran out: it still grows, and the sweep still
    // starts at 6 s.
    EXPECT_NE(SproutRegion(restored, 300), SproutRegion(plain, 300));
    EXPECT_LT(Vector2::Distance(restored.cameraAt.at(400), restored.lookout), 8.0f) << restored.trace.str();
    EXPECT_EQ(CountOf(restored.result.log, "Executing..."), 2u) << "the engine script's and the first start's";
    EXPECT_EQ(restored.result.log.find("Error:"), std::string::npos) << restored.result.log;
    KeepFrames({{&restored, "PlayScriptLevel.restored"}});
}
