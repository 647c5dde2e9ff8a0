// The game started with no arguments, played headless: the main menu comes up through the
// loading sequence, its items start levels and screens, and Exit ends the program.
#include "PlayRun.h"

#include "TestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UILocalization.h"
#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/panels/MainMenu.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using Framework::Color;
using TestSupport::PlayRun;
using Zividuz::Engine::EngineSystem;
using Zividuz::Menu::MenuWorld;

namespace {

// One channel at 40 is enough: (0, 0, 40) is lit and (39, 39, 39) is not. Alpha plays no part.
bool Lit(Color c)
{
    return c.R >= 40 || c.G >= 40 || c.B >= 40;
}

// Counts lit pixels in a rectangle whose right and bottom edges are excluded, so x from 637 to 640
// covers columns 637, 638 and 639. The bounds are clamped to the image, and a rectangle wholly
// outside it gives 0.
int LitPixels(const TestSupport::Image& image, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            lit += Lit(image.At(x, y)) ? 1 : 0;
    return lit;
}

// Null when there is no current system or when it is something other than the menu, such as a
// running level.
MenuWorld* Menu(EngineSystem& host)
{
    return dynamic_cast<MenuWorld*>(host.CurrentSystem());
}

// Gives the caption's token rather than the text on screen, and an empty string when nothing is
// selected or the selection isn't a Button. The world must already have its menu state, which is
// used here without a check.
std::string SelectedCaption(MenuWorld& world)
{
    auto* selected = dynamic_cast<Zividuz::Engine::UI::BasicControls::Button*>(
        world.MenuState()->MainMenuPanel().SelectedChild());
    return selected ? selected->CaptionID().token : "";
}

// Presses a key for two steps and waits a few more.
std::string Press(const std::string& key)
{
    // A press takes 8 steps of waiting, so three of them after "wait 150" end at step 174; the
    // tests pick their capture steps by this count.
    return "key down " + key + "\nwait 2\nkey up " + key + "\nwait 6\n";
}

// The same on the pad, which leaves the pointer's hover out of it.
std::string PadPress(const std::string& button)
{
    return "pad down " + button + "\nwait 2\npad up " + button + "\nwait 6\n";
}

} // namespace

TEST(PlayMenuGL, StartingWithoutArgumentsShowsTheMainMenuWithItsVersionText)
{
    PlayRun run;
    run.menuMode = true;
    // Step 0 gives the dark picture to compare with, and step 140 the menu once it has come up.
    run.capture = {0, 140};
    float versionWidth = 0;
    bool menuShown = false;
    std::string selected;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr) << "step " << step;
        // Read at both captured steps; the value from step 140 is the one that stays.
        versionWidth = world->VersionTextDimensions().X;
        if (step == 140) {
            menuShown = world->MenuState()->IsMainMenu();
            selected = SelectedCaption(*world);
        }
    };
    const auto played = run.Play(141);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(selected, "menu_new_game");
    const auto& dark = played.Frame(0).lowRes;
    const auto& shown = played.Frame(140).lowRes;
    ASSERT_FALSE(shown.Empty());
    EXPECT_EQ(LitPixels(dark, 0, 0, dark.width, dark.height), 0);
    EXPECT_GT(LitPixels(shown, 0, 0, shown.width, shown.height), 200);

    // The version text ends 3 pixels before the right edge of a 640-pixel-wide picture.
    ASSERT_EQ(shown.width, 640);
    ASSERT_GT(versionWidth, 0.0f);
    // Built from the measured width, so the check holds for version texts of different lengths: a
    // width of 100 puts the left edge at 537 and the right edge at 637.
    const Framework::Vector2 at = MenuWorld::VersionTextPosition(shown.width, shown.height, versionWidth);
    EXPECT_FLOAT_EQ(at.X + versionWidth, 637.0f);
    const int left = static_cast<int>(at.X), top = static_cast<int>(at.Y);
    // The strip is 12 rows high from the text's top. Something must be lit inside it, while the
    // three columns to its right must stay dark.
    EXPECT_GT(LitPixels(shown, left, top, 637, top + 12), 0);
    EXPECT_EQ(LitPixels(shown, 637, top, 640, top + 12), 0);
    // Runs that end on the menu expect no state hash; those that end in a level expect one.
    EXPECT_EQ(played.stateHash, std::nullopt);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, WithCreditsShownDownDownEnterStartsTheDemo)
{
    PlayRun run;
    run.menuMode = true;
    run.worldModes = true;
    // This setting changes what the keys reach: Down, Down, Enter starts the demo here, but opens
    // the options in the next test, which leaves it alone.
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.showCredits.SetValue(true); };
    run.script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter");
    run.capture = {230};
    std::string level;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        Zividuz::Scene::Level* running = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        level = running ? running->Name() : "";
    };
    const auto played = run.Play(231);
    EXPECT_EQ(level, "demo");
    EXPECT_TRUE(played.stateHash.has_value());
}

TEST(PlayMenuGL, OptionsAndBackReturnToTheMainMenuWithOptionsSelected)
{
    PlayRun run;
    run.menuMode = true;
    run.script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter") + "wait 10\n" + Press("Escape");
    // Enter goes down after 166 steps of waiting and Escape after 184, so 175 falls while the
    // options are open and 220 well after the return.
    run.capture = {175, 220};
    std::map<uint64_t, std::pair<bool, std::string>> seen;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        // The caption comes from the main menu's own panel, even while another screen is shown.
        seen[step] = {world->MenuState()->IsMainMenu(), SelectedCaption(*world)};
    };
    run.Play(221);
    EXPECT_FALSE(seen[175].first) << "the options screen is shown";
    EXPECT_TRUE(seen[220].first);
    EXPECT_EQ(seen[220].second, "menu_options");
}

TEST(PlayMenuGL, ExitEndsTheProgramCleanly)
{
    PlayRun run;
    run.menuMode = true;
    // New game is selected at the start, so Up wraps round to the last item, Exit.
    run.script = "wait 150\n" + Press("Up") + Press("Enter");
    const auto played = run.Play(600);
    // 600 is only the upper limit; fewer steps mean that the program ended by itself.
    EXPECT_LT(played.steps, 600u);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, SixHundredStepsOnTheMenuLogNoError)
{
    PlayRun run;
    run.menuMode = true;
    const auto played = run.Play(600);
    EXPECT_EQ(played.steps, 600u);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, NewGameStartsTheLab)
{
    PlayRun run;
    run.menuMode = true;
    run.worldModes = true;
    // Without a save New game is already selected, so Enter alone starts it.
    run.script = "wait 150\n" + Press("Enter");
    run.capture = {200};
    std::string level;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        Zividuz::Scene::Level* running = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        level = running ? running->Name() : "";
    };
    const auto played = run.Play(201);
    EXPECT_EQ(level, "lab");
    EXPECT_TRUE(played.stateHash.has_value());
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, ACheckpointSaveInTheDataFolderPutsContinueFirstAndNewGameAsksBeforeClearingIt)
{
    PlayRun run;
    run.menuMode = true;
    run.worldModes = true;
    // Down to New game, A: the question; up to Yes (No is offered first), A. On the pad: the
    // keyboard's first press makes the pointer resting over the column select what it is over.
    run.script = "wait 150\n" + PadPress("DPadDown") + PadPress("A") + "wait 10\n" + PadPress("DPadUp") + PadPress("A");
    // Down is pressed at 150, A at 158, Up at 176 and the second A at 184. So 152 sees the moved
    // selection before A, 170 sees the question still open, and 260 sees the started level.
    run.capture = {0, 140, 152, 170, 260};
    std::map<uint64_t, std::string> selected;
    std::map<uint64_t, bool> asking;
    std::string level;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        if (step == 0) {
            // Before the menu is handed over: only the save's presence is asked about.
            const std::string file = host.Platform().Storage().ItemLocation(PlatformAPI::StorageCategory::SAVEGAME,
                                                                            "checkpoint_0");
            // An ofstream doesn't create missing folders, so the save's folder has to be made
            // first.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the menu looks for it.
            std::ofstream(file, std::ios::binary) << "checkpoint";
            return;
        }
        asking[step] = host.Interface() && host.Interface()->IsModalShown();
        // Once the level has replaced the menu there is no caption to read, and that step gets no
        // entry.
        if (MenuWorld* world = Menu(host))
            selected[step] = SelectedCaption(*world);
        Zividuz::Scene::Level* running = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        level = running ? running->Name() : "";
    };
    const auto played = run.Play(261);
    EXPECT_EQ(selected[140], "menu_continue");
    EXPECT_EQ(selected[152], "menu_new_game");
    EXPECT_FALSE(asking[152]);
    EXPECT_TRUE(asking[170]) << "New game asks first";
    EXPECT_EQ(level, "lab") << played.log;
}

TEST(PlayMenuGL, AModsFirstLevelOutsideItsFolderIsAMissingLevelAndTheMenuComesBack)
{
    TestSupport::TempDir dir;
    const std::filesystem::path mod = dir.Path() / "Climb";
    std::filesystem::create_directories(mod / "Levels");
    // Where "../x" would lead from the mod's levels and from the game's, were it followed.
    std::filesystem::copy_file("Content/Levels/demo.json", mod / "x.json");
    // The copies are real levels, so a path that was followed could load one and the test would
    // notice. The source path is relative: the test must run from the folder that holds Content,
    // or copy_file throws.
    std::filesystem::copy_file("Content/Levels/demo.json", dir.Path() / "x.json");
    std::ofstream(mod / "settings.json") << R"({"title": "Climb", "firstLevel": "../x", "savePrefix": "climb"})";

    PlayRun run;
    run.menuMode = true;
    run.worldModes = true;
    run.arguments = {"-runmod", mod.string()};
    run.script = "wait 150\n" + Press("Enter");
    run.capture = {140, 260};
    std::map<uint64_t, bool> onMenu;
    std::string firstLevel;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        // A step without a menu world or state is recorded as not on the menu.
        onMenu[step] = world && world->MenuState() && world->MenuState()->IsMainMenu();
        if (world)
            firstLevel = world->MenuState()->MainMenuPanel().FirstLevel();
    };
    const auto played = run.Play(261);
    // The panel keeps the name just as the settings give it; the refusal comes only when the level
    // is started.
    EXPECT_EQ(firstLevel, "../x");
    EXPECT_TRUE(onMenu[140]);
    EXPECT_NE(played.log.find("ERROR: Level doesn't exist: ../x"), std::string::npos) << played.log;
    EXPECT_TRUE(onMenu[260]) << "the menu is back";
    EXPECT_EQ(played.stateHash, std::nullopt);
}
