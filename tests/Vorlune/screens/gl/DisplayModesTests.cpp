/*
 * Drives DisplayModes against fakes of its three collaborators: the output that owns window and
 * device, the settings, and the low-resolution screen. The fakes and the fixture's change
 * subscriber write into one shared journal, so a test can compare the order of calls across them.
 * DisplayModes picks the back buffer size, has the screen choose a picture size, recreates its
 * picture-sized render targets when that size changes, and then applies the mode. The render
 * targets are real, made on the device of a test game, while window and desktop sizes are plain
 * fields that a test can set.
 */
#include "ScreensGL.h"
#include "engine/display/DisplayModes.h"

#include <algorithm>
#include <stdexcept>

using namespace Zividuz::Engine;
using Framework::Point;

namespace {

// Every call to the three seams, in order, as text.
struct Journal {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
};

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Size and full screen are only requests until ApplyChanges: the setters fill preferred and
// pendingFullScreen, and ApplyChanges copies them to client and fullScreen. A test may also write
// client directly to imitate a user who resizes the window.
struct FakeOutput : IDisplayOutput {
    Journal& journal;
    Framework::GraphicsDevice& device;
    Point desktop{1920, 1080};
    Point client{1280, 720};
    Point preferred;
    bool fullScreen = false;
    bool hardware = false;
    bool failApply = false;
    bool mouseVisible = false;
    FakeOutput(Journal& journal, Framework::GraphicsDevice& device) : journal(journal), device(device) {}
    Point DesktopSize() const override { return desktop; }
    void SetPreferredBackBufferSize(int w, int h) override
    {
        preferred = {w, h};
        journal.Add("preferred " + Size(w, h));
    }
    bool IsFullScreen() const override { return fullScreen; }
    void SetIsFullScreen(bool value) override
    {
        pendingFullScreen = value;
        journal.Add(value ? "full screen" : "windowed");
    }
    void SetSynchronizeWithVerticalRetrace(bool value) override { journal.Add(value ? "vsync on" : "vsync off"); }
    bool HardwareModeSwitch() const override { return hardware; }
    void SetHardwareModeSwitch(bool value) override { journal.Add(value ? "hw on" : "hw off"); }
    void ApplyChanges() override
    {
        journal.Add("apply");
        // Throws after the journal entry but before the state is taken over, so a failed change
        // leaves client and fullScreen at their old values.
        if (failApply)
            throw std::runtime_error("no mode");
        fullScreen = pendingFullScreen;
        client = preferred;
    }
    Point ClientSize() const override { return client; }
    void SetWindowPosition(Point p) override { journal.Add("position " + std::to_string(p.X) + "," + std::to_string(p.Y)); }
    // Not journalled, so an empty journal rules out mode changes but says nothing about the
    // cursor.
    void SetMouseVisible(bool visible) override { mouseVisible = visible; }
    Framework::GraphicsDevice& Device() override { return device; }
    bool pendingFullScreen = false;
};

// Holds what was stored last. SetVideo changes the fields at once and Apply only leaves a journal
// entry, so a test can tell storing values from applying them.
struct FakeSettings : IDisplaySettings {
    Journal& journal;
    DisplayResolution resolution{1280, 720};
    bool fullscreen = false, vsync = true, hw = false, windowedOnFocusLost = true, supress = false;
    explicit FakeSettings(Journal& journal) : journal(journal) {}
    DisplayResolution VideoResolution() const override { return resolution; }
    bool VideoFullscreen() const override { return fullscreen; }
    bool VideoVsync() const override { return vsync; }
    bool VideoIsFullscreenHw() const override { return hw; }
    bool SystemWindowedOnFocusLost() const override { return windowedOnFocusLost; }
    void SetVideo(DisplayResolution r, bool f, bool h, bool v) override
    {
        resolution = r;
        fullscreen = f;
        hw = h;
        vsync = v;
        journal.Add("settings " + r.ToString() + (f ? " full" : " windowed"));
    }
    void Apply() override { journal.Add("settings apply"); }
    void SetSupressEvents(bool value) override
    {
        supress = value;
        journal.Add(value ? "mute settings" : "unmute settings");
    }
};

// Picks its resolution as the screen does.
struct FakeScreen : IPixelScreen {
    Journal& journal;
    int width = 0, height = 0;
    explicit FakeScreen(Journal& journal) : journal(journal) {}
    int PixelWidth() const override { return width; }
    int PixelHeight() const override { return height; }
    bool MatchPixelResolution(int w, int h, int& nw, int& nh) override
    {
        journal.Add("match " + Size(w, h));
        const DisplayResolution best = DisplayModes::FindBestPixelResolution(w, h);
        // The caller's sizes are cleared first, so they are 0 when the picture size stays the same
        // and the method returns false.
        nw = nh = 0;
        if (best.width == width && best.height == height)
            return false;
        // Goes through UpdatePixelResolution, so a match that changes the size shows up as "match"
        // followed by "screen".
        UpdatePixelResolution(best.width, best.height);
        nw = best.width;
        nh = best.height;
        return true;
    }
    void UpdatePixelResolution(int w, int h) override
    {
        width = w;
        height = h;
        journal.Add("screen " + Size(w, h));
    }
    void UpdateScale() override { journal.Add("scale"); }
};

// DisplayModes keeps working with the three fakes, and the fakes with the journal and the device.
// Members are built in the order of declaration, so display has to stay below all of them.
struct Display : ::testing::Test {
    ScreensGL::DeviceGame game;
    Journal journal;
    FakeOutput output{journal, game.GraphicsDevice()};
    FakeSettings settings{journal};
    FakeScreen screen{journal};
    DisplayModes display{output, settings, screen};
    std::vector<std::string> changes;

    Display()
    {
        // The native size has to be known before the first mode change, because full screen and
        // the desktop setting both resolve to it, here 1920x1080.
        display.ReadNativeResolution();
        display.PixelResolutionChanged.Subscribe([this](int w, int h) {
            changes.push_back(Size(w, h));
            journal.Add("changed " + Size(w, h));
        });
    }
};

} // namespace

TEST_F(Display, SetResolutionRunsItsStepsInOrderAndLogsTheBlock)
{
    // Has to exist before the mode change so that it can collect the lines.
    ScreensGL::OutLines out;
    display.SetResolution(1280, 720, false, true, false, true);
    // The settings are muted before they are written and unmuted last. The new picture size is
    // settled, and its subscribers told, before the output applies the mode; the window is centred
    // and the scale computed only afterwards, when the client size is the new one.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{
                                 "mute settings", "settings 1280x720 windowed", "settings apply", "preferred 1280x720",
                                 "windowed", "vsync on", "hw off", "match 1280x720", "screen 640x360",
                                 "changed 640x360", "apply",
                                 "position 320,180", // ((1920 - 1280) / 2, (1080 - 720) / 2)
                                 "scale", "unmute settings"}));
    // Guards the indexing below; more lines than these six are allowed.
    ASSERT_GE(out.lines.size(), 6u);
    EXPECT_EQ(out.lines[0], "Changing display mode...");
    EXPECT_EQ(out.lines[1], " |- Display resolution: 1280x720");
    EXPECT_EQ(out.lines[2], " |- Full screen: False");
    EXPECT_EQ(out.lines[3], " |- V-sync: True");
    EXPECT_EQ(out.lines[4], " |- In-game resolution: 640x360");
    // Compares only the start of the line, since the elapsed time differs from run to run.
    EXPECT_EQ(out.lines[5].rfind(" '- Done. Total elapsed time: ", 0), 0u);
}

TEST_F(Display, PixelSizedTargetsHaveTheirFormats)
{
    // A 4:3 window gives a picture of 640x480, so both sides differ from the 1280x720 the fakes
    // start with.
    display.SetResolution(1024, 768, false, true, false, false);
    EXPECT_EQ(display.PixelWidth(), 640);
    EXPECT_EQ(display.PixelHeight(), 480);
    const auto* light = display.LightMap();
    const auto* fog = display.FullScreenFogBuffer();
    ASSERT_TRUE(light && fog);
    EXPECT_EQ(light->Width(), 640);
    EXPECT_EQ(light->Height(), 480);
    EXPECT_EQ(light->Format(), Framework::SurfaceFormat::HalfVector4);
    EXPECT_EQ(light->DepthStencilFormat(), Framework::DepthFormat::Depth16);
    EXPECT_EQ(light->Usage(), Framework::RenderTargetUsage::PreserveContents);
    EXPECT_EQ(fog->Width(), 640);
    EXPECT_EQ(fog->Format(), Framework::SurfaceFormat::HalfVector2);
    EXPECT_EQ(fog->DepthStencilFormat(), Framework::DepthFormat::None);
    EXPECT_EQ(fog->Usage(), Framework::RenderTargetUsage::PreserveContents);
}

TEST_F(Display, AChangeToTheSameSizeRecreatesNothing)
{
    display.SetResolution(1280, 720, false, true, false, false);
    const auto* light = display.LightMap();
    display.SetResolution(1920, 1080, false, true, false, false); // also 640 x 360
    display.ClientSizeChanged();
    // The same pointer means that the target was kept, and the single entry in changes is the one
    // from the first mode change.
    EXPECT_EQ(display.LightMap(), light);
    EXPECT_EQ(changes, std::vector<std::string>{"640x360"});
    // A fixed ratio hands its size over at every mode change, mostly the same one.
    display.SetFixedAspectRatio(1280, 720);
    display.SetFixedAspectRatio(1920, 1080);
    // 1024x768 would give 640x480 by itself; under the fixed 16:9 ratio the picture stays 640x360.
    display.SetResolution(1024, 768, false, true, false, false);
    EXPECT_EQ(display.LightMap(), light);
    EXPECT_EQ(changes, std::vector<std::string>{"640x360"});
}

TEST_F(Display, FullScreenAndTheDesktopSizeUseTheNativeSize)
{
    struct Case {
        int w, h;
        bool fullScreen;
    };
    // Sides that are not positive come from settings texts such as "1280x0" or "-1280x720".
    for (const Case& c : {Case{0, 0, false}, Case{1280, 720, true}, Case{1280, 0, false}, Case{-1280, 720, false}}) {
        display.SetResolution(c.w, c.h, c.fullScreen, true, false, false);
        // The size asked for is dropped in each case: full screen ignores 1280x720, and one side
        // that is not positive is enough to discard the other.
        EXPECT_EQ(output.preferred, Point(1920, 1080)) << c.w << "x" << c.h;
    }
    EXPECT_EQ(display.PixelWidth(), 640);
    EXPECT_EQ(display.PixelHeight(), 360);
}

TEST_F(Display, AWindowSizeOutOfBoundsIsTakenAsTheDesktopSizeWithALogLine)
{
    // The limit depends on the device, so the case that exceeds it is built from the limit at run
    // time.
    const int largest = game.GraphicsDevice().MaxTextureSize();
    struct Case {
        int w, h;
        bool logged;
    };
    const Case cases[] = {
        {1, 2000, true},  // a picture 0 pixels wide
        {4000, 1, true},  // a picture 1,440,000 pixels wide
        {-5, -3, true},   // "-5x-3" reads as a size
        {0, 0, false},    // "desktop"
        {largest + 1, largest / 2, true},
        {2880, 360, false}, // 8:1 is still a window
    };
    for (const Case& c : cases) {
        // A new collector for each case, so that the count below cannot include the line of an
        // earlier one.
        ScreensGL::OutLines out;
        display.SetResolution(c.w, c.h, false, true, false, true);
        // Rejected sizes and 0x0 both end at the desktop size; they differ only in the log line.
        // Other sizes are used as asked.
        const Point expected = c.logged || (c.w == 0 && c.h == 0) ? Point(1920, 1080) : Point(c.w, c.h);
        EXPECT_EQ(output.preferred, expected) << c.w << "x" << c.h;
        const std::string line = "Window size " + Size(c.w, c.h) + " is out of bounds; the desktop size is used.";
        EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), line), c.logged ? 1 : 0) << c.w << "x" << c.h;
        // The picture and its targets exist at every size; the settings keep what was asked.
        EXPECT_GT(display.PixelWidth(), 0);
        ASSERT_NE(display.LightMap(), nullptr);
        EXPECT_EQ(display.LightMap()->Width(), display.PixelWidth());
        EXPECT_EQ(settings.resolution, DisplayResolution({c.w, c.h}));
    }
}

TEST_F(Display, AWindowDraggedBeyondEightToOneKeepsItsPicture)
{
    display.SetResolution(1280, 720, false, true, false, false);
    // 30:1 has no picture resolution, so the 640x360 of the earlier window has to stay.
    output.client = {3000, 100};
    display.ClientSizeChanged();
    EXPECT_EQ(display.PixelWidth(), 640);
    EXPECT_EQ(display.PixelHeight(), 360);
    // A ratio without a picture is refused outright, so the display does not count as fixed
    // afterwards.
    display.SetFixedAspectRatio(100, 3000);
    EXPECT_FALSE(display.IsFixedAspectRatio());
}

TEST_F(Display, AFailedModeChangeStillUnmutesTheSettings)
{
    // The exception leaves SetResolution in the middle, after the settings were muted. The mute
    // has to be undone on that path too, and the caller still gets the exception.
    output.failApply = true;
    EXPECT_THROW(display.SetResolution(1280, 720, false, true, false, true), std::runtime_error);
    EXPECT_FALSE(settings.supress);
    EXPECT_EQ(journal.calls.back(), "unmute settings");
}

TEST_F(Display, AFixedAspectRatioReachesTheScreenUntilItIsUnfixed)
{
    display.SetResolution(1280, 720, false, true, false, false);
    journal.calls.clear();
    display.SetFixedAspectRatio(1024, 768);
    // No "match" entry: a fixed ratio sets the picture size directly instead of asking the screen
    // to choose one for the window.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"screen 640x480", "changed 640x480", "scale"}));
    EXPECT_EQ(display.LightMap()->Height(), 480);

    // Window changes keep the fixed picture but fit it again.
    journal.calls.clear();
    output.client = {1920, 1080};
    display.ClientSizeChanged();
    display.SetResolution(1920, 1080, false, true, false, false);
    EXPECT_EQ(screen.height, 480);
    // One for the resized window and one for the mode change. Neither asks the screen to match
    // 1920x1080, which would have brought back a height of 360.
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "scale"), 2);
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "match 1920x1080"), 0);

    // A zero side is ignored.
    display.SetFixedAspectRatio(0, 768);
    display.SetFixedAspectRatio(1280, -1);
    EXPECT_EQ(display.PixelHeight(), 480);

    // Unfixing only lifts the hold. The picture keeps its 480 rows until the next size change
    // matches it to the 1920x1080 client again.
    display.SetUnfixedAspectRatio();
    EXPECT_EQ(display.PixelHeight(), 480);
    display.ClientSizeChanged();
    EXPECT_EQ(display.PixelHeight(), 360);
    EXPECT_EQ(screen.height, 360);
}

TEST_F(Display, AMinimisedWindowIsIgnored)
{
    display.SetResolution(1280, 720, false, true, false, false);
    journal.calls.clear();
    // A client size of 0x0 is how a minimised window appears here; it must cause no call at all,
    // so the old picture is still there afterwards.
    output.client = {0, 0};
    display.ClientSizeChanged();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(display.PixelWidth(), 640);
}

TEST_F(Display, LosingFocusInFullScreenGoesWindowedAndComesBack)
{
    settings.fullscreen = true;
    settings.resolution = DisplayResolution::desktop;
    // Full screen is taken from the settings here, so that they and the output agree before the
    // focus is lost.
    display.SetResolutionFromSettings();
    ASSERT_TRUE(output.fullScreen);

    journal.calls.clear();
    display.OnDeactivated();
    EXPECT_TRUE(output.mouseVisible);
    EXPECT_TRUE(display.WasFullscreenWhenActive());
    EXPECT_FALSE(output.fullScreen);
    // The best windowed size for the 1920x1080 desktop: 2 x 640 by 2 x 360.
    EXPECT_EQ(output.preferred, Point(1280, 720));
    // The settings keep full screen.
    EXPECT_TRUE(settings.fullscreen);
    // The switch to a window is temporary and must not be stored; otherwise the return of focus
    // would find a windowed mode in the settings.
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "settings apply"), 0);

    display.OnActivated();
    EXPECT_FALSE(output.mouseVisible);
    EXPECT_TRUE(output.fullScreen);
    EXPECT_EQ(output.preferred, Point(1920, 1080));

    // Without the setting, focus changes only show and hide the cursor.
    settings.windowedOnFocusLost = false;
    display.OnDeactivated();
    EXPECT_TRUE(output.fullScreen);
    // The flag is set only by a loss that really left full screen, and it decides whether
    // OnActivated restores the mode.
    EXPECT_FALSE(display.WasFullscreenWhenActive());
    // Focus coming back after such a loss leaves the mode alone, even when it differs from the settings.
    output.fullScreen = false;
    journal.calls.clear();
    display.OnActivated();
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(Display, AltEnterTogglesAndStoresTheMode)
{
    display.SetResolution(1280, 720, false, true, false, false);
    display.ToggleFullScreen();
    EXPECT_TRUE(output.fullScreen);
    EXPECT_EQ(output.preferred, Point(1920, 1080));
    // Full screen is stored as the desktop resolution and not as 1920x1080; going back to a window
    // stores numbers again.
    EXPECT_EQ(settings.resolution, DisplayResolution::desktop);
    EXPECT_TRUE(settings.fullscreen);
    display.ToggleFullScreen();
    EXPECT_FALSE(output.fullScreen);
    EXPECT_EQ(settings.resolution, DisplayResolution({1280, 720}));
    EXPECT_FALSE(settings.fullscreen);
}
