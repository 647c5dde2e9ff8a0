// The graph script of `script_graph` in the real game, run by the level itself: a sequencer's
// first step starts two delays; the first grows the sprout after 1 s, the second starts a
// camera sweep to "lookout" at 6 s. Frames are compared with the same steps of a run whose mod
// replaces the script with an empty one, since the level fades in over its first 4 s.
#include "ScriptLevelPlay.h"
#include "PlayRun.h"
#include "TestSupport.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Engine::GameSystem;
using ScriptLevelPlay::Played;
using ScriptLevelPlay::SproutRegion;
using ScriptLevelPlay::UnscriptedMod;

Played Play(bool scripted, uint64_t steps = 540)
{
    Played played;
    UnscriptedMod plain("script_graph");
    TestSupport::PlayRun run;
    run.worldModes = true;
    run.arguments = {"-level", "script_graph"};
    if (!scripted)
        run.arguments = {"-runmod", plain.folder.Path().string(), "-level", "script_graph"};
    run.capture = {0, 30, 300, 370, 400, 540};
    run.inspect = [&](EngineSystem& engine, uint64_t step) {
        GameSystem* game = engine.CurrentSystem();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->Level(), nullptr);
        if (step == 0)
            played.lookout = game->Level()->FindMarker("lookout");
        played.cameraAt[step] = game->Camera()->CenterPosition();
        const auto& sweep = game->Camera()->sweep;
        played.trace << "step " << step << ": centre " << game->Camera()->CenterPosition().X << ", "
                     << game->Camera()->CenterPosition().Y << " world " << game->Camera()->WorldPosition().X << ", "
                     << game->Camera()->WorldPosition().Y << " sweeping " << sweep.IsSweeping() << " index "
                     << sweep.CurrentIndex() << " points " << sweep.Points().size() << "\n";
        played.screenAt[step] = game->Camera()->DisplayPositionFloat();
    };
    played.result = run.Play(steps);
    return played;
}

} // namespace

TEST(PlayGraphScript, TheScriptGrowsTheSproutAfterOneSecondAndSweepsTheCameraToTheLookoutAtSix)
{
    const Played scripted = Play(true);
    // The level runs its own script, with no entry.
    EXPECT_NE(scripted.result.log.find("Executing..."), std::string::npos) << scripted.result.log;
    EXPECT_EQ(scripted.result.log.find("Error:"), std::string::npos) << scripted.result.log;
    // The level alone plays 600 steps without an error.
    const Played plain = Play(false, 600);

    // Both cameras still stand at the start at 0.5 s and 5 s; the sprout has grown only in
    // the scripted run by then.
    for (uint64_t step : {30u, 300u})
        EXPECT_EQ(scripted.cameraAt.at(step), plain.cameraAt.at(step)) << "step " << step;
    const auto early = SproutRegion(scripted, 30);
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early, SproutRegion(plain, 30));
    EXPECT_NE(SproutRegion(scripted, 300), SproutRegion(plain, 300));

    // The sweep starts at 6 s; the camera crosses into the east room and stands at the lookout
    // (400 steps, 6.7 s), while the plain camera stays at the start. The camera cuts a sweep
    // into another chamber short once it is there, so at 9 s both stand at the start again.
    const Vector2 lookout = scripted.lookout;
    EXPECT_LT(Vector2::Distance(scripted.cameraAt.at(400), lookout), 8.0f) << scripted.trace.str();
    EXPECT_GT(Vector2::Distance(plain.cameraAt.at(400), lookout), 200.0f) << plain.trace.str();
    EXPECT_GT(Vector2::Distance(scripted.cameraAt.at(300), lookout), 200.0f) << scripted.trace.str();
    EXPECT_LT(Vector2::Distance(scripted.cameraAt.at(540), plain.cameraAt.at(540)), 8.0f) << scripted.trace.str();

    EXPECT_EQ(scripted.result.log.find("ERROR"), std::string::npos) << scripted.result.log;
    EXPECT_EQ(plain.result.log.find("ERROR"), std::string::npos) << plain.result.log;
    const Played again = Play(true);
    ASSERT_TRUE(scripted.result.stateHash);
    EXPECT_EQ(again.result.stateHash, scripted.result.stateHash);
    if (HasFailure())
        for (const Played* p : {&scripted, &plain})
            TestSupport::WriteFrames(p->result, TestSupport::TestOutputDir(), p == &scripted ? "PlayGraphScript.scripted" : "PlayGraphScript.plain");
}
