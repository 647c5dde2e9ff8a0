// The real host on a real window: the low-resolution screen, its display modes over the settings
// file and the pools, made at their start-up steps, and frames scaled to the window.
#include "LimeHost.h"

#include "CLIParser.h"
#include "Texture2D.h"
#include "host/headless/FrameCapture.h"
#include "host/LoadingScreen.h"
#include "engine/mods/ModSelector.h"
#include "graphics/GlyphedString.h"
#include "GraphicsDevice.h"
#include "engine/display/DisplayModes.h"
#include "engine/content/HotReloadManager.h"
#include "engine/display/IntermediateTexturePool.h"
#include "engine/display/LowResScreen.h"
#include "engine/display/RenderTargetPool.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "engine/ui/UIManager.h"
#include "InputEvents.h"
#include "StorageContext.h"
#include "DataReader.h"
#include "JsonSerializer.h"

#include "PlayRun.h"
#include "TestSupport.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace HostTest;
using Framework::Color;
using Zividuz::CLIParser;

namespace {

class HostScreenGL : public LimeHost {
protected:
    // One drawn frame: the back buffer's middle row.
    std::vector<Color> DrawRow(int width, int height)
    {
        host->Draw(Frame(166'666));
        std::vector<Color> pixels(static_cast<std::size_t>(width * height));
        host->GraphicsDevice().GetBackBufferData(std::nullopt, std::span<Color>(pixels));
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(height / 2 * width);
        return {row, row + width};
    }

    int BackBufferWidth() const { return host->GraphicsDevice().PresentationParameters().BackBufferWidth; }

    size_t ModeChanges()
    {
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string log = text.str();
        size_t count = 0;
        for (size_t at = log.find("Changing display mode..."); at != std::string::npos;
             at = log.find("Changing display mode...", at + 1))
            ++count;
        return count;
    }

};

} // namespace

TEST_F(HostScreenGL, ScreenDisplayModesAndPoolsAreMadeAtTheirSteps)
{
    host->Initialize();
    ASSERT_NE(host->LowRes(), nullptr);
    EXPECT_EQ(host->Screen(), static_cast<IScreen*>(host->LowRes()));
    ASSERT_NE(host->Display(), nullptr);
    EXPECT_NE(host->IntermediateTextures(), nullptr);
    EXPECT_NE(host->HotReload(), nullptr);
    // The window follows the settings at once: 400 x 180 is wider than 16:9.
    EXPECT_EQ(BackBufferWidth(), 400);
    EXPECT_EQ(host->LowRes()->PixelWidth(), 800);
    EXPECT_EQ(host->LowRes()->PixelHeight(), 360);
    EXPECT_EQ(host->PixelWidth(), 800);
    EXPECT_EQ(host->Display()->LightMap()->Width(), 800);
    EXPECT_EQ(host->LowRes()->ScalingMode(), PixelScalingMode::STRETCHED_PIXELS);
    EXPECT_EQ(ModeChanges(), 1u);
    // The render-target pool belongs to the loading sequence.
    EXPECT_EQ(host->RenderTargets(), nullptr);
    ASSERT_TRUE(RunUntilLoaded(*host));
    EXPECT_NE(host->RenderTargets(), nullptr);
    // The picture is drawn in render targets with their own depth: the back buffer has none.
    EXPECT_EQ(host->GraphicsDevice().PresentationParameters().DepthStencilFormat, Framework::DepthFormat::None);
    EXPECT_TRUE(host->Window().AllowUserResizing());

    host->UnloadContent();
    EXPECT_EQ(host->LowRes(), nullptr);
    EXPECT_EQ(host->Display(), nullptr);
    EXPECT_EQ(host->RenderTargets(), nullptr);
    EXPECT_EQ(host->IntermediateTextures(), nullptr);
}

TEST(HostScreenPlay, AFrameDrawsThePictureScaledAndCentredInTheWindow)
{
    Calls calls;
    TestSupport::PlayRun run;
    run.windowWidth = 400;
    run.windowHeight = 180;
    run.capture = {1};
    auto middleRow = [&run] {
        const TestSupport::Image frame = run.Play(1).Frame(1).backBuffer;
        EXPECT_EQ(frame.width, 400);
        return std::vector<Color>(frame.pixels.begin() + 90 * 400, frame.pixels.begin() + 91 * 400);
    };
    run.firstMode = [&calls](EngineSystem& engine) { return MakeOwned<LimeWorld>(engine, calls); };
    std::vector<Color> row = middleRow();
    EXPECT_TRUE(Near(row.front(), Color::Lime()));
    EXPECT_TRUE(Near(row.back(), Color::Lime()));

    // A 4:3 picture of 640 x 480 fills the height: 240 x 180 with bars at the sides, and the
    // world hears of its new size.
    run.firstMode = [&calls](EngineSystem& engine) {
        engine.Display()->SetFixedAspectRatio(1024, 768);
        return MakeOwned<LimeWorld>(engine, calls);
    };
    calls.clear();
    row = middleRow();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.SetPixelResolution 640x480"), 1);
    EXPECT_TRUE(Near(row[79], Color::Black()));
    EXPECT_TRUE(Near(row[80], Color::Lime()));
    EXPECT_TRUE(Near(row[319], Color::Lime()));
    EXPECT_TRUE(Near(row[320], Color::Black()));
}

TEST_F(HostScreenGL, ASettingsChangeReachesTheDisplayModesOnce)
{
    Load();
    const size_t before = ModeChanges();
    file->videoResolution.SetValue({320, 240});
    EXPECT_EQ(ModeChanges(), before);
    file->Apply();
    EXPECT_EQ(BackBufferWidth(), 320);
    EXPECT_EQ(host->PixelWidth(), 640);
    EXPECT_EQ(host->PixelHeight(), 480);
    EXPECT_EQ(ModeChanges(), before + 1);
    const std::vector<Color> row = DrawRow(320, 240);
    EXPECT_TRUE(Near(row.front(), Color::Lime()));
    EXPECT_TRUE(Near(row.back(), Color::Lime()));

    // Alt+Enter writes the settings itself; their callbacks stay silent meanwhile.
    host->Display()->ToggleFullScreen();
    EXPECT_TRUE(file->videoFullscreen.Value());
    EXPECT_EQ(ModeChanges(), before + 2);
}

// Keys as a player presses them: SDL events handed to the input, one step per frame.
void Key(SDL_Keycode key, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    if (down)
        e.key.keysym.mod = key == SDLK_RETURN ? KMOD_LALT : KMOD_NONE;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

TEST_F(HostScreenGL, AltEnterLeavesFullScreenAndTheSettingsFileRecordsIt)
{
    // The player's start: full screen at the desktop size, as by default.
    file->videoFullscreen.SetValue(true);
    file->videoResolution.SetValue(Zividuz::Engine::DisplayResolution::desktop);
    file->Apply();
    Load();
    // The keys go through the interface manager's layout, polled last in the step.
    ASSERT_NE(host->Interface(), nullptr);
    ASSERT_EQ(host->UIControls(), &host->Interface()->Layout());
    ASSERT_TRUE(host->GraphicsDevice().PresentationParameters().IsFullScreen);
    const auto step = [this] { host->Update(Frame(Zividuz::Engine::EngineSystem::stepTicks + 1)); };
    step();
    const size_t before = ModeChanges();

    Key(SDLK_LALT, SDL_SCANCODE_LALT, true);
    step();
    step();
    EXPECT_EQ(ModeChanges(), before); // Alt alone changes nothing
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    step();
    step(); // still held: no second change
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    Key(SDLK_LALT, SDL_SCANCODE_LALT, false);
    step();
    EXPECT_EQ(ModeChanges(), before + 1);
    EXPECT_FALSE(host->GraphicsDevice().PresentationParameters().IsFullScreen);
    EXPECT_FALSE(file->videoFullscreen.Value());

    auto context = host->Platform().Storage().CreateReadContext(PlatformAPI::StorageCategory::CONFIG, {"settings"});
    int32_t size = 0;
    const std::string text = context->GetStorageReader(0, size).ReadChars(size);
    context->Dispose();
    VorluneJson::JsonSerializer serializer;
    auto stored = serializer.Deserialize<Zividuz::Engine::ConfigurationFile::StoredSettings>(text);
    EXPECT_EQ(stored["video_fullscreen"], std::optional<std::string>("0")) << text;

    // With the setting off, the same keys do nothing.
    file->systemAltEnterFullscreenToggle.SetValue(false);
    file->Apply();
    const size_t afterToggle = ModeChanges();
    Key(SDLK_LALT, SDL_SCANCODE_LALT, true);
    step();
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    step();
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    Key(SDLK_LALT, SDL_SCANCODE_LALT, false);
    step();
    EXPECT_EQ(ModeChanges(), afterToggle);
}

TEST_F(HostScreenGL, IntermediateTexturesComeBackAfterEveryFrame)
{
    Load();
    Framework::Texture2D* first = &host->IntermediateTextures()->Get();
    host->Draw(Frame(166'666));
    EXPECT_EQ(&host->IntermediateTextures()->Get(), first);
}

namespace {

TEST_F(HostScreenGL, TheLoadingScreenShowsTheSplashAtTheCentreOfThePicture)
{
    host->Initialize();
    auto& screenOfLoading = dynamic_cast<LoadingScreen&>(*host->LoadingScreenSeam());
    // Through the fade-in to the first frames that step with the picture clear.
    for (int frame = 0; frame < 200 && host->IsLoading(); ++frame) {
        host->Update(Frame(166'666));
        host->Draw(Frame(166'666));
        if (screenOfLoading.IsLoaded() && screenOfLoading.Mode() == LoadingScreen::FadeMode::NONE &&
            screenOfLoading.CurrentProgress().context)
            break;
    }
    ASSERT_TRUE(host->IsLoading());
    const Zividuz::Engine::Image picture = Zividuz::Engine::ReadLowResPicture(*host);
    ASSERT_FALSE(picture.Empty());
    const Framework::Texture2D* splash = screenOfLoading.SplashScreen();
    ASSERT_NE(splash, nullptr);
    const int left = (picture.width - splash->Width()) / 2;
    const int top = (picture.height - splash->Height()) / 2;
    // The splash's frame is violet, its inside a dark gradient, and around it the picture is black.
    const Color frame = picture.At(left + splash->Width() / 2, top);
    EXPECT_GT(frame.R, 90) << int(frame.R) << "," << int(frame.G) << "," << int(frame.B);
    EXPECT_GT(frame.B, 120);
    EXPECT_LT(frame.G, frame.R);
    const Color outside = picture.At(left + splash->Width() / 2, top - 2);
    EXPECT_LT(outside.R + outside.G + outside.B, 30);
    const Color inside = picture.At(left + 4, top + 4);
    EXPECT_GT(inside.B, inside.G);
}

} // namespace

TEST_F(HostScreenGL, TheModChooserPromptsWithTheGlyphsOfItsKeys)
{
    // A host whose program folder holds one mod, so loading stops at the chooser.
    const auto program = dir.Path() / "program";
    std::filesystem::create_directories(program / "UserContent/snow");
    std::ofstream(program / "UserContent/snow/settings.json") << R"({"title": "Snow", "savePrefix": "snow"})";
    host->UnloadContent();
    host.reset();
    EngineOptions o;
    o.dataRoot = dir.Path();
    o.programDirectory = program;
    o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
    o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
        return HostSettings::ForPlatform(p);
    };
    host = std::make_unique<EngineSystem>(std::move(o));
    host->Settings()->File()->videoFullscreen.SetValue(false);
    host->Settings()->File()->videoResolution.SetValue({400, 180});
    host->Settings()->File()->Apply();
    host->Initialize();
    for (int frame = 0; frame < 2000 && host->IsLoading() && !host->Chooser(); ++frame)
        host->Update(Frame(166'666));
    ASSERT_NE(host->Chooser(), nullptr);
    for (int i = 0; i < 3; ++i)
        host->Draw(Frame(166'666));

    // "{0} {1} Navigate    {2} Select": up, down and select as key glyphs between the words.
    const Zividuz::Engine::GlyphedString* prompt = host->Chooser()->Prompt();
    ASSERT_NE(prompt, nullptr);
    int glyphs = 0;
    std::string words;
    for (const auto& part : prompt->Parts()) {
        glyphs += part.isText ? 0 : 1;
        words += part.isText ? part.text : std::string("#");
    }
    EXPECT_EQ(glyphs, 3) << words;
    EXPECT_NE(words.find("Navigate"), std::string::npos) << words;
    EXPECT_NE(words.find("Select"), std::string::npos) << words;
    EXPECT_EQ(words.find("{"), std::string::npos) << words;
}
