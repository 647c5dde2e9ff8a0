/*
 * Drives the mod chooser with injected keys and pad buttons and checks which entry ends up
 * selected. The fixture writes two readable mods and one broken one, then gives the chooser real
 * input and a clock that tests move by hand. Time has to be advanced before a press, because the
 * chooser ignores one that follows too soon after the last.
 */
#include "../input/InputTestSupport.h"

#include "engine/mods/ModSelector.h"
#include "graphics/ISpriteBatch.h"
#include "Texture2D.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

// The chooser on real input: keys and pad buttons are injected as SDL events.
class Chooser : public InputTesting::InputFixture {
protected:
    // The base fixture goes first, since the chooser's host takes raw pointers from its input and
    // manager.
    void SetUp() override
    {
        InputFixture::SetUp();
        for (const char* name : {"a", "b"}) {
            std::filesystem::create_directories(dir.Path() / name);
            std::ofstream(dir.Path() / name / "settings.json") << R"({"title": ")" << name << R"("})";
        }
        std::filesystem::create_directories(dir.Path() / "unreadable");
        std::ofstream(dir.Path() / "unreadable" / "settings.json") << "[1, 2";
        ModSelector::Host h;
        h.input = input.get();
        h.keyCombinations = manager.get();
        // The tests count in milliseconds and the chooser's clock in nanoseconds: 300 becomes
        // 300,000,000.
        h.clock = [this] { return nowMs * 1'000'000; };
        h.replaceSplashScreen = [this](std::unique_ptr<Framework::Texture2D>) { ++splashReplaced; };
        chooser = std::make_unique<ModSelector>(
            std::move(h), std::vector<ModPath>{{(dir.Path() / "a").string(), true}, {(dir.Path() / "unreadable").string(), false},
                                               {(dir.Path() / "b").string(), false}});
    }
    void TearDown() override
    {
        // The chooser holds pointers into the base fixture, so it must go before that is torn
        // down.
        chooser.reset();
        InputFixture::TearDown();
    }

    // Presses and releases the key, one update each, after `ms` milliseconds.
    void Press(SDL_Keycode key, int64_t ms = 300)
    {
        // The default of 300 ms clears the quarter-second guard. The release gets its own update,
        // so the next press counts as a new one.
        nowMs += ms;
        Key(key, true);
        chooser->Update();
        Key(key, false);
        chooser->Update();
    }

    TestSupport::TempDir dir;
    int64_t nowMs = 0;
    int splashReplaced = 0;
    std::unique_ptr<ModSelector> chooser;
};

TEST_F(Chooser, TheBaseGameFirstThenTheModsWhoseSettingsRead)
{
    // Three entries: the base game, a and b. The folder with broken settings is left out without
    // an error.
    ASSERT_EQ(chooser->TotalMods(), 3);
    EXPECT_FALSE(chooser->Mods()[0].isLoaded);
    EXPECT_EQ(chooser->Mods()[1].title, "a");
    EXPECT_TRUE(chooser->Mods()[1].isDLC);
    EXPECT_EQ(chooser->Mods()[2].title, "b");
    EXPECT_EQ(chooser->Logo(1), nullptr) << "no logo: the splash stands in";
}

TEST_F(Chooser, DownStopsAtTheLastAndAPressWithinAQuarterSecondIsIgnored)
{
    Press(SDLK_DOWN);
    EXPECT_EQ(chooser->SelectedIndex(), 1);
    // Presses fall at 300, 400, 700 and 1000 ms. The one at 400 is dropped, the one at 700 moves
    // to 2, and the one at 1000 stays there.
    Press(SDLK_DOWN, 100); // too soon after the last press
    EXPECT_EQ(chooser->SelectedIndex(), 1);
    Press(SDLK_DOWN);
    Press(SDLK_DOWN);
    EXPECT_EQ(chooser->SelectedIndex(), 2);
    EXPECT_EQ(chooser->TargetOffset(), 2.0f);
    Press(SDLK_UP);
    EXPECT_EQ(chooser->SelectedIndex(), 1);
    EXPECT_FALSE(chooser->Selected());
    Press(SDLK_SPACE);
    ASSERT_TRUE(chooser->Selected());
    EXPECT_EQ(chooser->Selected()->title, "a");
    EXPECT_EQ(splashReplaced, 0) << "a mod without a logo keeps the splash";
}

TEST_F(Chooser, OneUpdateAppliesUpDownAndSelectInThatOrderAndTheBaseGameKeepsTheRegistry)
{
    // Taken before the choice, to show that choosing leaves the registered key combinations as
    // they were.
    const std::size_t registered = manager->RawStateCount();
    EXPECT_GT(registered, 0u);
    nowMs += 300;
    Key(SDLK_UP, true);
    Key(SDLK_DOWN, true);
    Key(SDLK_RETURN, true);
    chooser->Update();
    ASSERT_TRUE(chooser->Selected());
    // Up kept 0, down moved to 1, select took it.
    EXPECT_EQ(chooser->SelectedIndex(), 1);
    EXPECT_EQ(chooser->Selected()->title, "a");
    EXPECT_EQ(manager->RawStateCount(), registered);
}

TEST_F(Chooser, APadSelectsWithItsExecuteButton)
{
    const SDL_JoystickID pad = AttachPad("Chooser Pad");
    ASSERT_GE(pad, 0);
    // The attached pad must be processed before its buttons are pressed.
    Pump();
    nowMs += 300;
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    chooser->Update();
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    chooser->Update();
    nowMs += 300;
    PadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    chooser->Update();
    ASSERT_TRUE(chooser->Selected());
    EXPECT_EQ(chooser->Selected()->title, "a");
}

} // namespace
