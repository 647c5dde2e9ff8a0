// The console the real host makes: the lines of start-up, its panel and its hotkey.
#include "LimeHost.h"

#include "InputEvents.h"
#include "RenderTarget2D.h"
#include "SpriteFont.h"
#include "engine/console/ConsoleDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace HostTest;

namespace {

void Key(SDL_Keycode key, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

class HostConsoleGL : public LimeHost {
protected:
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }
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
    EXPECT_EQ(console.Panel()->Height() % 11, 0); // ten lines and the command line
    host->Draw(Frame(166'666)); // repaints without failing

    file->videoResolution.SetValue({320, 240});
    file->Apply();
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
    EXPECT_FALSE(host->Input()->KeyboardSnapshot().IsKeyDown(Framework::Keys::E));
    Key(SDLK_e, SDL_SCANCODE_E, false);
    host->Draw(Frame(166'666));

    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, true);
    Step();
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false);
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_FALSE(host->IsConsoleDisplayed());
}
