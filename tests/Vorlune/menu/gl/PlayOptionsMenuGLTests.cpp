// Options changed in the menu, applied, written to the settings file and kept over a restart.
#include "PlayRun.h"

#include "TestSupport.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/ui/UIManager.h"
#include "host/EngineSystem.h"
#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/controls/KeyBindingItem.h"
#include "menu/panels/OptionsControls.h"
#include "menu/panels/OptionsPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using TestSupport::PlayRun;
using Zividuz::Engine::EngineSystem;

namespace {

// One press takes 8 waits: 2 with the key held and 6 after its release. The gap keeps two presses
// of the same key apart. The captured steps in the tests below are counted from this, so changing
// either wait moves them.
std::string Press(const std::string& key)
{
    return "key down " + key + "\nwait 2\nkey up " + key + "\nwait 6\n";
}

// A missing file reads as an empty string, so the searches in it fail as expectations and the test
// goes on.
std::string ReadSettings(const std::filesystem::path& folder)
{
    std::ifstream in(folder / "settings.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(PlayOptionsMenuGL, TheHudSwitchedOffOnTheGameplayPageIsAppliedWrittenAndKept)
{
    // Declared before both runs and shared by them: the folder carries the settings from the first
    // game to the second.
    TestSupport::TempDir data;
    PlayRun run;
    run.dataFolder = data.Path();
    run.menuMode = true;
    // Options; down three times to Gameplay; down from Back to the HUD row, toggle it; Escape
    // asks, Enter applies.
    run.script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter") + Press("Down") + Press("Down") +
                 Press("Down") + Press("Enter") + Press("Down") + Press("Enter") + Press("Escape") + "wait 4\n" +
                 Press("Enter") + "wait 10\n";
    // The steps follow from the script. 150 waits and 7 presses of 8 give 206, when the page has
    // opened; 3 more presses give 230, when Escape has asked. The 4 waits, Enter and 10 waits end
    // at 252, well before 300.
    run.capture = {206, 230, 300};
    // Starts as true, the opposite of what is expected, so a callback that never reaches step 300
    // cannot pass.
    bool onGameplay = false, asked = false, hud = true;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        auto* world = dynamic_cast<Zividuz::Menu::MenuWorld*>(host.CurrentSystem());
        ASSERT_NE(world, nullptr);
        if (step == 206)
            onGameplay = dynamic_cast<Zividuz::Menu::Panels::OptionsGameplay*>(world->MenuState()->State()) != nullptr;
        if (step == 230)
            asked = host.Interface() && host.Interface()->IsModalShown();
        if (step == 300)
            hud = host.IsHUDEnabled();
    };
    const auto played = run.Play(301);
    EXPECT_TRUE(onGameplay);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(hud);
    // The file keeps the value as a quoted string, so the quotes around 0 are part of the search.
    EXPECT_NE(ReadSettings(data.Path()).find("\"gameplay_is_hud_enabled\": \"0\""), std::string::npos)
        << ReadSettings(data.Path());
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;

    PlayRun again;
    again.dataFolder = data.Path();
    again.menuMode = true;
    // This run has no script: the HUD can be off only because the start read it from the folder.
    // The file is searched once more below to show that a second start does not write another
    // value over it.
    again.capture = {10};
    bool hudAgain = true;
    again.inspect = [&](EngineSystem& host, uint64_t) { hudAgain = host.IsHUDEnabled(); };
    again.Play(11);
    EXPECT_FALSE(hudAgain);
    EXPECT_NE(ReadSettings(data.Path()).find("\"gameplay_is_hud_enabled\": \"0\""), std::string::npos);
}

TEST(PlayOptionsMenuGL, TheSoundVolumeSteppedDownFiveTimesIsAppliedAs95)
{
    TestSupport::TempDir data;
    PlayRun run;
    run.dataFolder = data.Path();
    run.menuMode = true;
    // Options, down twice to Audio; from Back down to the sound row, left five times; Escape,
    // Enter applies.
    std::string script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter") + Press("Down") +
                         Press("Down") + Press("Enter") + Press("Down");
    // Five separate presses, since the expected 95 is five steps of one below 100. A lost or
    // doubled press would show up as a different number.
    for (int i = 0; i < 5; ++i)
        script += Press("Left");
    run.script = script + Press("Escape") + "wait 4\n" + Press("Enter") + "wait 10\n";
    // The script ends after 276 waits: 150, then 13 presses of 8 with 4 waits before the last
    // Enter, then 10. Step 320 is therefore past the moment the change is applied.
    run.capture = {320};
    int32_t volume = -1;
    bool unsaved = true;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        // Reads the saved value, not the current one, so a change that was made on the page but
        // never applied does not pass.
        volume = host.Settings()->File()->audioSoundVolume.SavedValue();
        unsaved = host.Settings()->File()->IsUnsaved();
    };
    const auto played = run.Play(321);
    EXPECT_EQ(volume, 95);
    EXPECT_FALSE(unsaved);
    EXPECT_NE(ReadSettings(data.Path()).find("\"audio_sound_volume\": \"95\""), std::string::npos)
        << ReadSettings(data.Path());
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayOptionsMenuGL, RunBoundToTheInteractKeyThroughThePromptSwapsTheTwo)
{
    PlayRun run;
    run.menuMode = true;
    // Options, Controls, down to the human's keyboard page; from Back down to the first row and
    // on to Run; Enter asks for a key, Space answers.
    std::string script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter") + Press("Enter") +
                         Press("Down") + Press("Down") + Press("Enter") + Press("Down");
    // The Down before this loop reaches the first row; these four go on to Run. A row added above
    // Run changes the count.
    for (int i = 0; i < 4; ++i)
        script += Press("Down");
    // The 4 waits let the prompt open before Space is sent, so that Space is taken as the answer.
    // Nothing is applied afterwards, which is why the file is expected to be unsaved.
    run.script = script + Press("Enter") + "wait 4\n" + Press("Space") + "wait 10\n";
    run.capture = {290};
    Zividuz::Engine::KeyCombinationValue runKey, interactKey, interactShown;
    bool unsaved = false;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        Zividuz::Engine::ConfigurationFile& file = *host.Settings()->File();
        runKey = file.controlsKbHumanRun.Value();
        interactKey = file.controlsKbHumanInteract.Value();
        unsaved = file.IsUnsaved();
        auto* world = dynamic_cast<Zividuz::Menu::MenuWorld*>(host.CurrentSystem());
        ASSERT_NE(world, nullptr);
        auto* page = dynamic_cast<Zividuz::Menu::Panels::OptionsControlsHuman*>(world->MenuState()->State());
        ASSERT_NE(page, nullptr) << "the human's keyboard page is shown";
        // The cast is unchecked and relies on child 6 of the page being the interact row. A change
        // to the order of the rows must change this index too.
        interactShown = static_cast<Zividuz::Menu::Controls::KeyBindingItem&>(*page->Children()[6]).CurrentValue();
    };
    const auto played = run.Play(291);
    using Zividuz::Engine::GameKeyCode;
    EXPECT_EQ(runKey, Zividuz::Engine::KeyCombinationValue(GameKeyCode::Space));
    // Interact takes over LeftShift, the key Run gives up, so the two actions never end up sharing
    // Space.
    EXPECT_EQ(interactKey, Zividuz::Engine::KeyCombinationValue(GameKeyCode::LeftShift));
    // The interact row was not the one edited, so its shown value must be refreshed when the swap
    // changes it behind the prompt.
    EXPECT_EQ(interactShown, interactKey);
    EXPECT_TRUE(unsaved);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}
