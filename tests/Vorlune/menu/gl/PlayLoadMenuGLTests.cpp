// A checkpoint saved by a headless run of the demo, loaded from the main menu's load screen in a
// second run over the same data folder.
#include "PlayRun.h"

#include "TestSupport.h"

#include "engine/configuration/AllConfigFieldValues.h"
#include "gameplay/world/GameWorld.h"
#include "host/EngineSystem.h"
#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/controls/SaveFileItem.h"
#include "menu/panels/LoadGame.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <filesystem>

using TestSupport::PlayRun;
using Zividuz::Engine::EngineSystem;

namespace {

// The two waits add up to 8 steps, so each press moves the rest of a script 8 steps later; the
// capture steps in the tests are chosen from that sum.
std::string PadPress(const std::string& button)
{
    return "pad down " + button + "\nwait 2\npad up " + button + "\nwait 6\n";
}

} // namespace

TEST(PlayLoadMenuGL, TheDemosCheckpointIsListedWithItsTimeAndLoadsFromTheMainMenu)
{
    TestSupport::TempDir data;
    {
        // The inner scope ends this run before the second one starts. The folder is declared
        // outside it, so both runs share the saves and the log.
        PlayRun demo;
        demo.dataFolder = data.Path();
        demo.worldModes = true;
        demo.arguments = {"-level", "demo"};
        demo.Play(200);
    }
    ASSERT_TRUE(std::filesystem::exists(data.Path() / "saves" / "checkpoint_0.vln"));
    ASSERT_TRUE(std::filesystem::exists(data.Path() / "saves" / "backup_0.vln"));
    // The log's size after the first run is the offset at which the second run's text begins if it
    // was appended.
    const auto firstLog = std::filesystem::file_size(data.Path() / "gamelog.txt");

    PlayRun run;
    run.dataFolder = data.Path();
    run.menuMode = true;
    run.worldModes = true;
    // Continue is selected; down to New game, down to Load game, A; then A on the first row.
    run.script = "wait 150\n" + PadPress("DPadDown") + PadPress("DPadDown") + PadPress("A") + "wait 6\n" + PadPress("A");
    // The waits before the last A add up to 150 + 8 + 8 + 8 + 6 = 180, so step 182 still finds the
    // load screen, and step 300 leaves time for the level to start. Steps count from 0, so
    // reaching 300 takes Play(301).
    run.capture = {182, 300};
    std::string caption, date;
    bool backupShown = false, checkpointSelected = false, fromSave = false;
    std::string level;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        // A failed ASSERT in here leaves only the lambda; the test goes on and its later checks
        // see the initial values.
        if (step == 182) {
            auto* world = dynamic_cast<Zividuz::Menu::MenuWorld*>(host.CurrentSystem());
            ASSERT_NE(world, nullptr);
            auto* panel = dynamic_cast<Zividuz::Menu::Panels::LoadGame*>(world->MenuState()->State());
            ASSERT_NE(panel, nullptr) << "the load screen is shown";
            caption = panel->CheckpointRow().DisplayedCaption();
            date = panel->CheckpointRow().Date();
            backupShown = panel->BackupRow().IsVisible();
            checkpointSelected = panel->SelectedChild() == &panel->CheckpointRow();
            return;
        }
        Zividuz::Engine::GameSystem* system = host.CurrentSystem();
        level = system && system->Level() ? system->Level()->Name() : "";
    };
    // The world says it starts from a save only while it starts; a world started from a save
    // shows no level title.
    run.eachStep = [&](EngineSystem& host, uint64_t) {
        auto* world = dynamic_cast<Zividuz::Gameplay::GameWorld*>(host.CurrentSystem());
        // Once true this stays true, since a later step may no longer show the sign. Steps without
        // a level are skipped, so a missing title there doesn't count.
        fromSave = fromSave || (world && world->Level() && (world->IsLoadingFromSave() || !world->IsTitleDisplayed()));
    };
    const auto played = run.Play(301);
    EXPECT_EQ(caption, "Checkpoint");
    // MM/dd/yyyy HH:mm
    ASSERT_EQ(date.size(), 16u) << date;
    // In MM/dd/yyyy HH:mm the first slash is at index 2, the space at 10 and the colon at 13,
    // which makes 16 characters in all.
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[10], ' ');
    EXPECT_EQ(date[13], ':');
    EXPECT_TRUE(backupShown);
    EXPECT_TRUE(checkpointSelected);
    EXPECT_EQ(level, "demo");
    EXPECT_TRUE(fromSave);
    // With a first log of 5000 bytes and 8000 now, the last 3000 are kept; a log that hasn't grown
    // past the first is searched whole.
    const std::string secondRun = played.log.size() > firstLog ? played.log.substr(firstLog) : played.log;
    EXPECT_EQ(secondRun.find("Loading level:"), std::string::npos) << secondRun;
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayLoadMenuGL, TheOptionValueListsAreMadeWhileLoadingFromTheAdaptersModes)
{
    PlayRun run;
    run.menuMode = true;
    // One step is enough, because the lists must already exist at step 0.
    run.capture = {0};
    size_t sizes = 0;
    std::string last, firstLanguage;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        const Zividuz::Engine::AllConfigFieldValues* values = host.ConfigValues();
        ASSERT_NE(values, nullptr);
        sizes = values->displayModeValues.Entries().size();
        last = values->displayModeValues.Last().token.token;
        firstLanguage = values->languageValues.First().value;
    };
    const auto played = run.Play(1);
    EXPECT_GE(sizes, 2u) << "the offscreen driver's desktop mode and the desktop entry";
    EXPECT_EQ(last, "menu_options_video_desktop_resolution");
    EXPECT_EQ(firstLanguage, "EN");
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}
