/*
 * Tests LowResScreen on a real device, by reading pixels back and by recording effects. A frame
 * begins on one of two picture-sized buffers, game code draws into it, effects read one buffer and
 * write the other, and End scales the current buffer into the window by the chosen mode. Buffers
 * exist only after a picture size has been set, and Begin has to come before drawing. The last
 * test joins the screen, DisplayModes and a real window, and resizes that window to see the
 * picture fitted again.
 */
#include "ScreensGL.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/FrameworkDisplayOutput.h"
#include "engine/time/IEngineTime.h"
#include "engine/display/LowResScreen.h"

#include "ContentManager.h"
#include "Effect.h"
#include "GraphicsDevice.h"

#include <SDL.h>

using namespace Zividuz::Engine;
using Framework::Color;
using Framework::Rectangle;
using Framework::RenderTarget2D;

namespace {

// A constant time makes the time parameter of the television shader predictable.
struct FixedTime : IEngineTime {
    double Time() const override { return 1.0; }
    int64_t ScaledDeltaTimeTicks() const override { return 166666; }
};

// Records which buffer it read and which it wrote.
struct Recorder : PostprocessingEffect {
    std::string name;
    bool active = true;
    std::vector<std::string>& log;
    const LowResScreen* screen = nullptr;
    Recorder(std::string name, PostprocessingOrder stage, std::vector<std::string>& log)
        : name(std::move(name)), log(log)
    {
        // order belongs to the base class, so it is assigned here and cannot stand in the
        // initialiser list.
        order = stage;
    }
    bool IsActive() const override { return active; }
    void SetIsActive(bool value) override { active = value; }
    void Render(Framework::GraphicsDevice&, Framework::SpriteBatch&, Rectangle bounds, RenderTarget2D& source,
                RenderTarget2D& destination) override
    {
        log.push_back(name + " " + Which(&source) + ">" + Which(&destination) + " " + std::to_string(bounds.Width) +
                      "x" + std::to_string(bounds.Height));
    }
    // Compares addresses at the time of the call. The screen pointer has to be set before the
    // effect is rendered.
    std::string Which(const RenderTarget2D* t) const { return t == screen->Buffer1() ? "1" : t == screen->Buffer2() ? "2" : "?"; }
};

// The 20 x 10 window is small enough to check single pixels and is no whole multiple of the 8 x 4
// picture in either direction.
struct Screen : ::testing::Test {
    ScreensGL::DeviceGame game{20, 10};
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    Framework::ContentManager content{"Content", &device};
    FixedTime time;
    LowResScreen screen{device, content, time};
    std::vector<std::string> log;

    // Runs before the members are destroyed, so the screen releases its resources while the device
    // still exists.
    ~Screen() override { screen.Dispose(); }

    // An 8 x 4 picture whose pixels all differ.
    static Color PictureColour(int x, int y) { return Color(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(60 * y), 200, 255); }
    void DrawPicture()
    {
        std::vector<Color> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                pixels.push_back(PictureColour(x, y));
        Framework::Texture2D picture(device, 8, 4);
        picture.SetData(std::span<const Color>(pixels));
        // Opaque blending replaces what the current buffer held, so the colours arrive unmixed and
        // can be compared exactly.
        screen.DrawInactiveBuffer(picture, {0, 0}, Color::White(), nullptr, Framework::BlendState::Opaque(), std::nullopt);
    }
    std::vector<Color> BackBuffer()
    {
        const auto& p = device.PresentationParameters();
        std::vector<Color> pixels(static_cast<std::size_t>(p.BackBufferWidth * p.BackBufferHeight));
        device.GetBackBufferData(std::nullopt, std::span<Color>(pixels));
        return pixels;
    }
    void ClearBackBuffer()
    {
        // A null target means the window's back buffer. The black makes the bars around the
        // picture recognisable.
        device.SetRenderTarget(nullptr);
        device.Clear(Color::Black());
    }
};

} // namespace

TEST_F(Screen, StagesPingPongBetweenTheTwoBuffers)
{
    screen.UpdatePixelResolution(8, 4);
    Recorder first("pre1", PostprocessingOrder::PRE_UI, log), second("pre2", PostprocessingOrder::PRE_UI, log),
        last("post", PostprocessingOrder::POST_LUT, log), off("off", PostprocessingOrder::PRE_UI, log);
    // The recorders need the screen before the first stage runs.
    for (Recorder* r : {&first, &second, &last, &off})
        r->screen = &screen;
    off.active = false;

    screen.Begin();
    EXPECT_EQ(screen.CurrentBuffer(), screen.Buffer1());
    screen.SchedulePostprocessingEffect(first);
    screen.SchedulePostprocessingEffect(off);
    // Scheduled before the second PRE_UI effect on purpose: the stage decides when an effect runs,
    // and the order of scheduling counts only within a stage.
    screen.SchedulePostprocessingEffect(last);
    screen.SchedulePostprocessingEffect(second);
    // Two active effects swap the buffers twice, which leads back to buffer 1; the inactive one
    // causes no swap. An odd number would have ended on buffer 2.
    screen.RenderPreUIPostprocessing();
    // The interface is drawn into buffer1, which is bound again.
    EXPECT_EQ(screen.CurrentBuffer(), screen.Buffer1());
    EXPECT_EQ(device.GetRenderTargets().at(0).RenderTarget, screen.Buffer1());
    screen.RenderPostprocessing();
    EXPECT_EQ(screen.CurrentBuffer(), screen.Buffer2());
    EXPECT_EQ(log, (std::vector<std::string>{"pre1 1>2 8x4", "pre2 2>1 8x4", "post 1>2 8x4"}));

    // Lists are emptied as they run; an effect scheduled twice runs twice.
    log.clear();
    screen.RenderPostprocessing();
    EXPECT_TRUE(log.empty());
    screen.SchedulePostprocessingEffect(last);
    screen.SchedulePostprocessingEffect(last);
    screen.RenderPostprocessing();
    // Starts from buffer 2, where the previous stage left the picture, so the directions are
    // reversed.
    EXPECT_EQ(log, (std::vector<std::string>{"post 2>1 8x4", "post 1>2 8x4"}));
}

TEST_F(Screen, GameplayRedrawsThePreviousPictureMovedAndCopiesItOut)
{
    screen.UpdatePixelResolution(8, 4);
    auto pixels = [](const RenderTarget2D& target) {
        std::vector<Color> data(static_cast<std::size_t>(target.Width() * target.Height()));
        target.GetData(std::span<Color>(data));
        return data;
    };
    auto at = [](const std::vector<Color>& data, int x, int y) { return data[static_cast<std::size_t>(y * 8 + x)]; };

    screen.Begin();
    DrawPicture();
    // Makes the other buffer current, while the picture just drawn stays readable in buffer 1.
    screen.SwitchBuffer();
    ASSERT_EQ(screen.CurrentBuffer(), screen.Buffer2());
    // The previous picture moved right by 2 and down by 1.
    screen.DrawInactiveBuffer(*screen.Buffer1(), {2, 1}, Color::White(), nullptr, Framework::BlendState::Opaque(),
                              std::nullopt);
    const std::vector<Color> moved = pixels(*screen.Buffer2());
    // Starts at row 1 and column 2, because the moved picture does not cover the edge before them.
    // Pixel (2,1) has to hold the picture's (0,0).
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 8; ++x)
            EXPECT_EQ(at(moved, x, y), PictureColour(x - 2, y - 1)) << x << "," << y;

    // A copy of the current picture into a target of the caller's, which stays bound.
    RenderTarget2D part(device, 8, 4, false, Framework::SurfaceFormat::Color, Framework::DepthFormat::Depth24);
    // part has the size of the current buffer, so all 32 pixels can be compared with it.
    screen.RenderScreenPart(part, nullptr);
    EXPECT_EQ(device.GetRenderTargets().at(0).RenderTarget, &part);
    EXPECT_EQ(pixels(part), moved);
    // Back to the current buffer, cleared.
    screen.RestoreRenderTarget();
    EXPECT_EQ(device.GetRenderTargets().at(0).RenderTarget, screen.Buffer2());
    EXPECT_EQ(pixels(*screen.Buffer2()), std::vector<Color>(32, Color::Transparent()));

    // Drawing into the caller's target: it becomes the current buffer, cleared, and copying the
    // current buffer onto itself does nothing.
    screen.SwitchToExternalBuffer(part);
    EXPECT_EQ(screen.CurrentBuffer(), &part);
    EXPECT_EQ(device.GetRenderTargets().at(0).RenderTarget, &part);
    EXPECT_EQ(pixels(part), std::vector<Color>(32, Color::Transparent()));
    // Buffer 1 still holds the first picture, since the steps in between wrote only to buffer 2
    // and part. Moved left by 1, it leaves the last column uncovered, so the loop below stops at x
    // = 6.
    screen.DrawInactiveBuffer(*screen.Buffer1(), {-1, 0}, Color::White(), nullptr, Framework::BlendState::Opaque(),
                              std::nullopt);
    // Source and target are the same here. Clearing or redrawing part would destroy the picture
    // that the next lines compare.
    screen.RenderScreenPart(part, nullptr);
    const std::vector<Color> left = pixels(part);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(at(left, x, y), PictureColour(x + 1, y)) << x << "," << y;
}

TEST_F(Screen, ClearingTheStagesKeepsSkillFeedback)
{
    screen.UpdatePixelResolution(8, 4);
    // One effect that survives clearing and two that do not. They are scheduled before Begin, so
    // Begin must not empty the lists either.
    Recorder skill("skill", PostprocessingOrder::SKILL_FEEDBACK, log), lut("lut", PostprocessingOrder::LUT, log),
        pre("pre", PostprocessingOrder::PRE_UI, log);
    for (Recorder* r : {&skill, &lut, &pre}) {
        r->screen = &screen;
        screen.SchedulePostprocessingEffect(*r);
    }
    screen.ClearPostprocessing();
    screen.Begin();
    screen.RenderPreUIPostprocessing();
    screen.RenderPostprocessing();
    EXPECT_EQ(log, std::vector<std::string>{"skill 1>2 8x4"});
}

TEST_F(Screen, MatchingKeepsTheBuffersWhenTheResolutionStays)
{
    // Start values that no result uses, so both the 640 x 360 and the later zeros must have been
    // written by the call.
    int w = -1, h = -1;
    ASSERT_TRUE(screen.MatchPixelResolution(1280, 720, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    const RenderTarget2D* buffer = screen.Buffer1();
    EXPECT_EQ(buffer->Width(), 640);
    EXPECT_EQ(buffer->DepthStencilFormat(), Framework::DepthFormat::Depth16);
    EXPECT_EQ(buffer->Usage(), Framework::RenderTargetUsage::PreserveContents);
    EXPECT_FALSE(screen.MatchPixelResolution(1920, 1080, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // The old buffer is kept when the size stays, and so are pointers to it. The calls with a zero
    // side below must not replace it either.
    EXPECT_EQ(screen.Buffer1(), buffer);
    // A minimised window has nothing to match.
    EXPECT_FALSE(screen.MatchPixelResolution(0, 0, w, h));
    screen.UpdatePixelResolution(0, 360);
    EXPECT_EQ(screen.Buffer1(), buffer);
    const Framework::Matrix ortho = screen.OrthographicMatrix();
    // Maps x from 0 to 640 and y from 0 at the top to 360 at the bottom, so drawing can use
    // picture pixels as coordinates.
    EXPECT_EQ(ortho, Framework::Matrix::CreateOrthographicOffCenter(0, 640, 360, 0, -1, 1));
}

TEST_F(Screen, CrispModeCopiesWholeMultiplesCentred)
{
    screen.UpdatePixelResolution(8, 4);
    screen.SetScalingMode(PixelScalingMode::CRISPY_PIXELS);
    // 20 x 10 window: scale 2, 16 x 8 at (2, 1).
    EXPECT_EQ(screen.TargetRect(), Rectangle(2, 1, 16, 8));
    screen.Begin();
    DrawPicture();
    // Comes after the picture is drawn and before End, which copies the picture over the black.
    ClearBackBuffer();
    screen.End();
    const auto pixels = BackBuffer();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 20 + x)]; };
    // With scale 2 and offset (2, 1), picture pixel (0,0) covers columns 2 and 3 and rows 1 and 2,
    // and column 4 begins the next one. The last pixel ends at (17, 8), and everything outside
    // stays black.
    EXPECT_TRUE(ScreensGL::Near(at(2, 1), PictureColour(0, 0)));
    EXPECT_TRUE(ScreensGL::Near(at(3, 2), PictureColour(0, 0)));
    EXPECT_TRUE(ScreensGL::Near(at(4, 1), PictureColour(1, 0)));
    EXPECT_TRUE(ScreensGL::Near(at(17, 8), PictureColour(7, 3)));
    EXPECT_TRUE(ScreensGL::Near(at(1, 1), Color::Black()));
    EXPECT_TRUE(ScreensGL::Near(at(18, 5), Color::Black()));
    EXPECT_TRUE(ScreensGL::Near(at(5, 0), Color::Black()));
}

TEST_F(Screen, StretchedModeSmoothsOnlyBetweenPictureCentres)
{
    screen.UpdatePixelResolution(8, 4);
    screen.SetScalingMode(PixelScalingMode::STRETCHED_PIXELS);
    // 10 is no multiple of 4: the smoothing shader at 2.5 screen pixels per picture pixel.
    EXPECT_EQ(screen.TargetRect(), Rectangle(0, 0, 20, 10));
    screen.Begin();
    DrawPicture();
    ClearBackBuffer();
    screen.End();
    const auto pixels = BackBuffer();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 20 + x)]; };
    // Screen pixels whose centres lie in the flat middle of a picture pixel keep its colour.
    EXPECT_TRUE(ScreensGL::Near(at(1, 1), PictureColour(0, 0)));
    EXPECT_TRUE(ScreensGL::Near(at(6, 6), PictureColour(2, 2)));
    EXPECT_TRUE(ScreensGL::Near(at(18, 8), PictureColour(7, 3)));
    // The screen pixel across the border of two picture pixels blends them.
    const Color edge = at(2, 1);
    // Screen pixel 2 spans 2.0 to 3.0 and the border lies at 2.5, so red has to fall strictly
    // between 0 and 30.
    EXPECT_GT(edge.R, PictureColour(0, 0).R);
    EXPECT_LT(edge.R, PictureColour(1, 0).R);
}

TEST_F(Screen, TelevisionModeRunsBothPassesIntoTheWindow)
{
    screen.UpdatePixelResolution(8, 4);
    screen.SetScalingMode(PixelScalingMode::CRT_EFFECT);
    ASSERT_TRUE(screen.MetaTarget() && screen.OutTarget());
    EXPECT_EQ(screen.MetaTarget()->Format(), Framework::SurfaceFormat::Vector4);
    EXPECT_EQ(screen.MetaTarget()->Width(), 8);
    EXPECT_EQ(screen.MetaTarget()->DepthStencilFormat(), Framework::DepthFormat::None);
    // The fit is the whole 20 x 10 window; the second pass is at most twice the picture.
    EXPECT_EQ(screen.OutTarget()->Width(), 16);
    EXPECT_EQ(screen.OutTarget()->Height(), 8);
    EXPECT_EQ(screen.TargetRect(), Rectangle(0, 0, 20, 10));
    // The content manager returns its cached effect, the same instance the screen uses, so the
    // value set during End can be read here.
    const auto* pre = content.Load<Framework::Effect>("Effects/CRT_1").Parameters()["Time"];
    ASSERT_NE(pre, nullptr);

    screen.Begin();
    device.Clear(Color::White());
    ClearBackBuffer();
    screen.End();
    // floor(1.0 x 50) x 0.5
    EXPECT_EQ(pre->GetValueSingle(), 25.0f);
    // The shader alters the brightness, so white is checked loosely: each pixel must stay bright,
    // and its channels nearly equal.
    for (const Color c : BackBuffer()) {
        EXPECT_GT(c.R, 150);
        EXPECT_NEAR(c.R, c.G, 3);
        EXPECT_NEAR(c.R, c.B, 3);
    }
    // Leaving the mode releases the television targets.
    screen.SetScalingMode(PixelScalingMode::CRISPY_PIXELS);
    EXPECT_EQ(screen.MetaTarget(), nullptr);
    EXPECT_EQ(screen.OutTarget(), nullptr);
}

TEST_F(Screen, ChoosingAModeLogsIt)
{
    ScreensGL::RawLines out;
    // No picture size has been set yet; choosing a mode has to work without one and write exactly
    // one line.
    screen.SetScalingMode(PixelScalingMode::CRT_EFFECT);
    EXPECT_EQ(out.lines, std::vector<std::string>{"\xEE\x82\xB0\xE2\xA2\xB0Screen filter mode:\xEE\x82\xA0 CRT_EFFECT"});
}

TEST_F(Screen, ShaderParametersFollowThePictureAndTheTarget)
{
    screen.UpdatePixelResolution(8, 4);
    screen.SetScalingMode(PixelScalingMode::STRETCHED_PIXELS);
    const auto& pixelFilter = content.Load<Framework::Effect>("Effects/NearestNeighborSmoothing");
    EXPECT_EQ(pixelFilter.Parameters()["PixelSize"]->GetValueVector2(), Framework::Vector2(8, 4));
    EXPECT_EQ(pixelFilter.Parameters()["InvPixelSize"]->GetValueVector2(), Framework::Vector2(0.125f, 0.25f));
    EXPECT_EQ(pixelFilter.Parameters()["ScreenSize"]->GetValueVector2(), Framework::Vector2(20, 10));
    // The television shaders get their parameters even though the stretched mode is in force. The
    // two passes differ only in the horizontal factor, 0.5 against 0.4 of a picture pixel.
    EXPECT_EQ(content.Load<Framework::Effect>("Effects/CRT_1").Parameters()["PixelSize"]->GetValueVector2(),
              Framework::Vector2(0.5f / 8, 0.5f));
    EXPECT_EQ(content.Load<Framework::Effect>("Effects/CRT_2").Parameters()["PixelSize"]->GetValueVector2(),
              Framework::Vector2(0.4f / 8, 0.5f));
}

namespace {

// Asks for the size the test window already has. The setters do nothing, so the answers stay the
// same during the test.
struct WindowSettings : IDisplaySettings {
    DisplayResolution VideoResolution() const override { return {400, 180}; }
    bool VideoFullscreen() const override { return false; }
    bool VideoVsync() const override { return false; }
    bool VideoIsFullscreenHw() const override { return false; }
    bool SystemWindowedOnFocusLost() const override { return false; }
    void SetVideo(DisplayResolution, bool, bool, bool) override {}
    void Apply() override {}
    void SetSupressEvents(bool) override {}
};

} // namespace

TEST(GameWindow, AResizedWindowKeepsThePictureScaledAndCentred)
{
    // The offscreen driver keeps the first surface, so the window shrinks rather than grows.
    ScreensGL::DeviceGame game{400, 180};
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    Framework::ContentManager content{"Content", &device};
    FixedTime time;
    LowResScreen screen{device, content, time};
    FrameworkDisplayOutput output(game, game.graphics);
    WindowSettings settings;
    DisplayModes display(output, settings, screen);
    // Passes real window events on to the display, which fits the picture again without the test
    // calling it.
    game.Window().ClientSizeChanged.Subscribe([&] { display.ClientSizeChanged(); });
    display.ReadNativeResolution();
    display.SetResolutionFromSettings();
    // 400 / 180 x 360 gives a picture 800 wide, so the height is 360 until the ratio is fixed.
    ASSERT_EQ(screen.PixelHeight(), 360);
    // A 4:3 picture: 240 x 180 in stretched mode, with bars at the sides.
    display.SetFixedAspectRatio(1024, 768);
    ASSERT_EQ(screen.PixelWidth(), 640);
    ASSERT_EQ(screen.PixelHeight(), 480);

    // width has to be the current back buffer width, since it sizes the array for reading back. A
    // lime picture over a black window makes the edges of the target visible.
    auto drawFrame = [&](int width) {
        screen.Begin();
        device.Clear(Color::Lime());
        device.SetRenderTarget(nullptr);
        device.Clear(Color::Black());
        screen.End();
        std::vector<Color> pixels(static_cast<std::size_t>(width * 180));
        device.GetBackBufferData(std::nullopt, std::span<Color>(pixels));
        return pixels;
    };
    auto check = [](const std::vector<Color>& pixels, int width, int left) {
        // Reads row 90, the middle of the 180 rows. The picture is 240 wide, so left + 239 is its
        // last column and left + 240 the first of the right bar.
        auto at = [&](int x) { return pixels[static_cast<std::size_t>(90 * width + x)]; };
        EXPECT_TRUE(ScreensGL::Near(at(left - 1), Color::Black())) << left;
        EXPECT_TRUE(ScreensGL::Near(at(left), Color::Lime())) << left;
        EXPECT_TRUE(ScreensGL::Near(at(left + 239), Color::Lime())) << left;
        EXPECT_TRUE(ScreensGL::Near(at(left + 240), Color::Black())) << left;
    };
    // (400 - 240) / 2 = 80.
    check(drawFrame(400), 400, 80);

    SDL_SetWindowSize(game.Window().Handle(), 320, 180);
    // Lets the game take in the resize, so that the back buffer and the target rectangle follow.
    // The picture keeps its 240 x 180, and its bars shrink to (320 - 240) / 2 = 40.
    game.RunOneFrame();
    ASSERT_EQ(device.PresentationParameters().BackBufferWidth, 320);
    EXPECT_EQ(screen.TargetRect(), Rectangle(40, 0, 240, 180));
    check(drawFrame(320), 320, 40);

    // No fixture does this here, so the screen is released by hand while device and window still
    // exist.
    screen.Dispose();
}
