/*
 * Checks display modes, full screen, resizing and vertical sync against what SDL and the graphics
 * device report. The tests change settings on the game's graphics manager, call ApplyChanges to
 * put them into effect, and only then look at the window or its pixels. Applying may replace the
 * SDL window, so its handle has to be fetched again afterwards.
 */
#include "GLTestGame.h"
#include "GraphicsAdapter.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace Framework;

TEST(DisplayMode, TheAdapterListsItsModesOnceEachInOrderWithTheDesktopAmongThem)
{
    GLTest::TestGame game;
    const GraphicsAdapter adapter = GraphicsAdapter::DefaultAdapter();
    const std::vector<DisplayMode> modes = adapter.SupportedDisplayModes();
    ASSERT_FALSE(modes.empty());
    // Strictly rising neighbours prove two things at once: the list is sorted by width, then
    // height, then refresh rate, and no mode appears twice.
    for (std::size_t i = 1; i < modes.size(); ++i)
        EXPECT_LT(std::tuple(modes[i - 1].Width, modes[i - 1].Height, modes[i - 1].RefreshRate),
                  std::tuple(modes[i].Width, modes[i].Height, modes[i].RefreshRate));
    const DisplayMode desktop = adapter.CurrentDisplayMode();
    EXPECT_GT(desktop.Width, 0);
    // The refresh rate is left out of the match; a listed mode of the desktop's size is enough.
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
        return m.Width == desktop.Width && m.Height == desktop.Height;
    }));
}

TEST(DisplayMode, FullScreenOnTheDesktopOrByModeSwitchCoversTheDisplay)
{
    for (bool modeSwitch : {false, true}) {
        GLTest::TestGame game(64, 48);
        const DisplayMode desktop = GraphicsAdapter::DefaultAdapter().CurrentDisplayMode();
        game.graphics.SetHardwareModeSwitch(modeSwitch);
        game.graphics.SetIsFullScreen(true);
        game.graphics.SetPreferredBackBufferWidth(desktop.Width);
        game.graphics.SetPreferredBackBufferHeight(desktop.Height);
        game.graphics.ApplyChanges();
        SDL_Window* window = game.Window().Handle();
        const Uint32 flags = SDL_GetWindowFlags(window);
        // SDL's desktop full screen flag contains the plain full screen bit plus one more. Masking
        // with the wider flag and comparing the whole result tells the two apart, where testing
        // the plain bit alone would be true for both.
        if (modeSwitch)
            EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN);
        else
            EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, desktop.Width) << "mode switch " << modeSwitch;
        EXPECT_EQ(h, desktop.Height) << "mode switch " << modeSwitch;

        game.graphics.SetIsFullScreen(false);
        game.graphics.SetPreferredBackBufferWidth(64);
        game.graphics.SetPreferredBackBufferHeight(48);
        game.graphics.ApplyChanges();
        // The window may have been made again at its new size (see the next test).
        EXPECT_EQ(SDL_GetWindowFlags(game.Window().Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    }
}

// SDL's offscreen driver keeps a window's drawing surface at the size the window was made
// with; the manager makes the window again, so a window grown or shrunk later, or made full
// screen, is drawn to its edges.
TEST(DisplayMode, AWindowResizedAfterItWasMadeIsDrawnWhole)
{
    GLTest::TestGame game(64, 48);
    const DisplayMode desktop = GraphicsAdapter::DefaultAdapter().CurrentDisplayMode();
    struct Size {
        int width, height;
        bool fullScreen;
    };
    // The sizes go through growing both ways, growing in height while shrinking in width, full
    // screen, and shrinking back from it, all in one game, so each step starts from the window the
    // step before left.
    for (const Size size : {Size{200, 120, false}, Size{96, 300, false}, Size{desktop.Width, desktop.Height, true},
                            Size{160, 90, false}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        game.graphics.SetIsFullScreen(size.fullScreen);
        game.graphics.SetHardwareModeSwitch(false);
        game.graphics.SetPreferredBackBufferWidth(size.width);
        game.graphics.SetPreferredBackBufferHeight(size.height);
        game.graphics.ApplyChanges();
        // Asserted rather than expected, because the pixel buffer below is sized from the
        // requested size and a readback from a window of another size would prove nothing.
        ASSERT_EQ(game.Window().ClientBounds().Width, size.width);
        ASSERT_EQ(game.Window().ClientBounds().Height, size.height);
        GraphicsDevice& device = game.GraphicsDevice();
        device.SetRenderTarget(nullptr);
        device.Clear(Color::Red());
        std::vector<Color> pixels(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
        device.GetBackBufferData(std::nullopt, pixels);
        // Each pixel must be red, for example 200 * 120 = 24000 of them. Comparing a few samples
        // could miss a strip at the right or bottom edge that was never drawn.
        const auto cleared = std::count(pixels.begin(), pixels.end(), Color::Red());
        EXPECT_EQ(static_cast<size_t>(cleared), pixels.size());
    }
}

TEST(DisplayMode, VerticalSyncFollowsTheManager)
{
    GLTest::TestGame game;
    game.graphics.SetSynchronizeWithVerticalRetrace(true);
    game.graphics.ApplyChanges();
    // Compared with 0 and not with 1, since SDL reports adaptive sync as -1.
    EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
    game.graphics.SetSynchronizeWithVerticalRetrace(false);
    game.graphics.ApplyChanges();
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}
