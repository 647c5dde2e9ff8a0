// The console the real host makes: the lines of start-up, its panel and its hotkey.
#include "LimeHost.h"

#include "InputEvents.h"
#include "RenderTarget2D.h"
#include "SpriteFont.h"
#include "engine/console/ConsoleDisplay.h"
#include "scene/look/GeneratorTextureFile.h"
#include "engine/display/LowResScreen.h"
#include "engine/input/GameInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace HostTest;

namespace {

// Drives the engine's console in two ways and checks its effect on the host. Typed input goes
// through the SDL queue into the input layer, and an engine step then lets the console and game
// react, while other commands are raised straight on the command line. Results are read from host
// state and from the console's stored lines. Key events are drained as soon as they are pushed, so
// a step has to follow wherever a test expects the hotkey to have been noticed.
void Key(SDL_Keycode key, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    // The queue is emptied, not just the one event taken, so anything pushed earlier is handled
    // first and in order.
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

// Each character as typed: its key goes down, the text arrives, the key comes up.
void Type(std::string_view text)
{
    for (const char c : text) {
        // SDL keycodes of lower-case letters, digits and common signs equal their ASCII codes, so
        // 's' can be cast directly. An underscore is typed on the minus key and needs the
        // exception.
        const SDL_Keycode key = c == '_' ? SDLK_MINUS : static_cast<SDL_Keycode>(c);
        Key(key, SDL_GetScancodeFromKey(key), true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed, so the byte after this one ends the string. That fits single-byte
        // characters only.
        e.text.text[0] = c;
        // The text is only queued here. The Key call below pushes the release behind it and drains
        // both, so the text is handled while the key still counts as down.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Key(key, SDL_GetScancodeFromKey(key), false);
    }
}

class HostConsoleGL : public LimeHost {
protected:
    // One tick more than a step puts the elapsed time just past the step length.
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }
    // The search looks within one part of a line at a time, so a text split over two parts is not
    // found.
    bool RingHolds(std::string_view text) const
    {
        const ConsoleDisplay& console = *host->Console();
        for (int32_t i = 0; i < console.TotalLines(); ++i)
            for (const auto& part : console.LineParts(i))
                if (part.text.find(text) != std::string::npos)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(HostConsoleGL, StartUpLinesFillTheRingAndThePanelTakesThePictureWidth)
{
    ASSERT_NE(host->Console(), nullptr);
    // Written before the panel existed, kept for it.
    EXPECT_TRUE(RingHolds("Subscribing to UnhandledException event..."));
    Load();
    ConsoleDisplay& console = *host->Console();
    EXPECT_TRUE(console.IsVideoInitialized());
    EXPECT_TRUE(RingHolds("W E L C O M E"));
    ASSERT_NE(console.Panel(), nullptr);
    EXPECT_EQ(console.Width(), host->PixelWidth());
    // The height has to divide evenly into eleven rows; 220 pixels would give rows of 20.
    EXPECT_EQ(console.Panel()->Height() % 11, 0); // ten lines and the command line
    host->Draw(Frame(166'666)); // repaints without failing

    file->videoResolution.SetValue({320, 240});
    file->Apply();
    // The picture width is read again after the change, so the panel must have followed the new
    // resolution without a reload.
    EXPECT_EQ(console.Width(), host->PixelWidth());
}

TEST_F(HostConsoleGL, TheHotkeyOpensTheConsoleAndTheGameThenReadsNoKeys)
{
    Load();
    EXPECT_FALSE(host->IsConsoleDisplayed());
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, true);
    Step();
    EXPECT_TRUE(host->IsConsoleDisplayed());
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false);
    Key(SDLK_e, SDL_SCANCODE_E, true);
    Step();
    // E is physically down at this point, so the snapshot shows that the open console withholds it
    // from the game.
    EXPECT_FALSE(host->Input()->KeyboardSnapshot().IsKeyDown(Framework::Keys::E));
    Key(SDLK_e, SDL_SCANCODE_E, false);
    host->Draw(Frame(166'666));

    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, true);
    Step();
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false);
    // The console may take several steps to close, so the state is checked only after twelve more.
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_FALSE(host->IsConsoleDisplayed());
}

TEST_F(HostConsoleGL, ACommandTypedIntoTheConsoleReachesTheEngine)
{
    Load();
    EXPECT_EQ(host->Clock().timeScale, 1.0);
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, true);
    Step();
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false);
    ASSERT_TRUE(host->IsConsoleDisplayed());
    Type("set_time_scale 0.5");
    EXPECT_EQ(host->Console()->GetCommandLine()->Text(), "set_time_scale 0.5");
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    Step();
    EXPECT_EQ(host->Clock().timeScale, 0.5);
    EXPECT_TRUE(RingHolds(">set_time_scale 0.5"));

    // A refused level name schedules nothing.
    Type("load_level ../../etc/x");
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    EXPECT_FALSE(host->IsNewGameModeScheduled());
    EXPECT_TRUE(RingHolds("must stay inside"));
}

TEST_F(HostConsoleGL, CommandsReachTheHostsMembers)
{
    Load();
    CommandLine& line = *host->Console()->GetCommandLine();
    // Raising the event directly skips the keyboard and the panel, so these commands work without
    // opening the console.
    auto run = [&](const char* text) { line.OnCommandEnter.Raise(line, text); };

    run("set_hud 0");
    EXPECT_FALSE(host->IsHUDEnabled());
    EXPECT_TRUE(file->gameplayIsHudEnabled.Value()); // the setting keeps its value
    run("debug");
    EXPECT_TRUE(host->IsDebugInfo());
    run("set_filtering crt_effect");
    EXPECT_EQ(host->LowRes()->ScalingMode(), PixelScalingMode::CRT_EFFECT);
    EXPECT_TRUE(RingHolds("Screen filter mode:"));
    run("set_mouse_mode real_position");
    EXPECT_EQ(host->Input()->CaptureMode(), MouseCaptureMode::REAL_POSITION);
    run("set_cursor 0");
    EXPECT_FALSE(host->IsMouseVisible());
    run("set_setting audio_music_volume 3");
    EXPECT_EQ(file->GetSetting("audio_music_volume"), "3");
    EXPECT_TRUE(RingHolds("Setting changed!"));
    // The generator's textures are loaded at start, so the cache always has a size.
    ASSERT_NE(host->GeneratorTextures(), nullptr);
    run("get_cache_size");
    EXPECT_TRUE(RingHolds(std::to_string(host->GeneratorTextures()->EstimateSize())));
    // A size of zero would make the search above meaningless, since a lone "0" turns up in many
    // lines.
    EXPECT_GT(host->GeneratorTextures()->EstimateSize(), 0);
    // Without a running level the level commands do nothing.
    run("print_objects");
    run("next_level somewhere");
    EXPECT_FALSE(host->IsNewGameModeScheduled());
    run("load_level somewhere");
    // The same kind of name that next_level ignored is accepted here, because load_level needs no
    // running level. No update follows, so the load stays merely scheduled.
    EXPECT_TRUE(host->IsNewGameModeScheduled());
}
