// The real host with its own screen effects: made from the content while loading, run in every
// loaded frame, told of every new pixel resolution, and following reloaded shaders.
#include "LimeHost.h"
#include "host/EngineBatchServices.h"
#include "engine/camera/Camera.h"

#include "CLIParser.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "engine/content/HotReloadManager.h"
#include "engine/display/DisplayModes.h"
#include "graphics/BatchManager.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"

#include "PlayRun.h"
#include "TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

using namespace HostTest;
using Framework::Color;
using Zividuz::CLIParser;
namespace Post = Zividuz::Postprocessing;

namespace {

class HostPostprocessingGL : public LimeHost {
protected:
    // One drawn frame: its draw calls and the back buffer's middle pixel.
    std::pair<int64_t, Color> DrawFrame()
    {
        host->GraphicsDevice().ResetMetrics();
        host->Draw(Frame(166'666));
        const int64_t draws = host->GraphicsDevice().Metrics().DrawCount;
        std::vector<Color> pixels(400 * 180);
        host->GraphicsDevice().GetBackBufferData(std::nullopt, std::span<Color>(pixels));
        return {draws, pixels[90 * 400 + 200]};
    }

};

} // namespace

TEST_F(HostPostprocessingGL, LoadingMakesAllFiveEffectsFromTheContent)
{
    host->Initialize();
    EXPECT_EQ(host->LUTEffect(), nullptr);
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->LUTEffect(), nullptr);
    ASSERT_NE(host->FadeOutEffect(), nullptr);
    ASSERT_NE(host->BloomFog(), nullptr);
    ASSERT_NE(host->CellsEffect(), nullptr);
    ASSERT_NE(host->ScreenFreezeEffect(), nullptr);
    Post::LUT& lut = *host->LUTEffect();
    ASSERT_NE(lut.Texture(), nullptr);
    EXPECT_EQ(lut.Texture()->AssetPath(), "Textures/Postprocessing/LUT");
    EXPECT_EQ(lut.Texture()->Asset().Width(), 1024);
    ASSERT_NE(lut.DitherTexture(), nullptr);
    EXPECT_EQ(lut.DitherTexture()->Asset().Width(), 4);
    EXPECT_EQ(lut.DitherMultiplier(), Framework::Vector2(200, 90)); // 800 x 360
    // The sequence ends with the fade clear, where the loading screen's fade-in leaves it.
    EXPECT_EQ(host->FadeOutEffect()->Level(), 0.0f);
    EXPECT_EQ(host->FadeOutEffect()->Target(), 0.0f);
    EXPECT_EQ(host->ScreenFreezeEffect()->Buffer()->Width(), 800);
    EXPECT_EQ(host->BloomFog()->Level1()->Width(), 800);
    EXPECT_EQ(host->CellsEffect()->Cells1()->Height(), 360);

    host->UnloadContent();
    EXPECT_EQ(host->LUTEffect(), nullptr);
    EXPECT_EQ(host->FadeOutEffect(), nullptr);
    EXPECT_EQ(host->BloomFog(), nullptr);
    EXPECT_EQ(host->CellsEffect(), nullptr);
    EXPECT_EQ(host->ScreenFreezeEffect(), nullptr);
}

// A camera made on the host gets a fade of its own: the screen's effect, made black.
TEST_F(HostPostprocessingGL, ACamerasFadeIsTheScreensFadeEffectAndDarkensInThirteenSteps)
{
    Load();
    Zividuz::Engine::Camera camera(*host);
    auto* fade = dynamic_cast<Post::FadeOut*>(&camera.FadeOut());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(fade, host->FadeOutEffect());
    EXPECT_TRUE(fade->IsMax());
    fade->SetLevel(0.0f);
    fade->SetTarget(1.0f);
    // 5/60 per step in single precision: twelve steps leave 0.99999988.
    for (int step = 1; step <= 12; ++step)
        fade->StepUpdate();
    EXPECT_FALSE(fade->IsMax());
    EXPECT_EQ(fade->Level(), 0.99999988f);
    fade->StepUpdate();
    EXPECT_TRUE(fade->IsMax());
    camera.Dispose();
}

TEST_F(HostPostprocessingGL, ALoadedFrameRunsTheLookupAndTheFadeAndStillShowsTheWorld)
{
    Load();
    Post::LUT& lut = *host->LUTEffect();
    Post::FadeOut& fade = *host->FadeOutEffect();
    lut.SetIsActive(false);
    DrawFrame(); // the console panel repaints the start-up lines once
    const auto [without, plain] = DrawFrame();
    EXPECT_TRUE(Near(plain, Color::Lime()));
    lut.SetIsActive(true);
    fade.SetTarget(1.0f); // scheduled, still clear in this frame: left out as the identity
    const auto [with, graded] = DrawFrame();
    EXPECT_EQ(with, without + 1);
    EXPECT_TRUE(Near(graded, Color::Lime()));
    // Steps move the fade; a full fade shows black.
    for (int i = 0; i < 60 && !fade.IsMax(); ++i)
        host->Update(Frame(333'332));
    EXPECT_TRUE(fade.IsMax());
    EXPECT_TRUE(Near(DrawFrame().second, Color::Black()));
}

TEST_F(HostPostprocessingGL, ANewResolutionReachesTheLookupAndTheFrozenFrame)
{
    Load();
    host->ScreenFreezeEffect()->SetIsActive(true);
    file->videoResolution.SetValue({320, 240});
    file->Apply();
    ASSERT_EQ(host->PixelWidth(), 640);
    ASSERT_EQ(host->PixelHeight(), 480);
    EXPECT_EQ(host->LUTEffect()->DitherMultiplier(), Framework::Vector2(160, 120));
    EXPECT_EQ(host->ScreenFreezeEffect()->Buffer()->Width(), 640);
    EXPECT_EQ(host->ScreenFreezeEffect()->Buffer()->Height(), 480);
    EXPECT_FALSE(host->ScreenFreezeEffect()->IsActive()) << "the new buffer holds no capture";
    // The bloom and the cells follow at their next pass.
    EXPECT_EQ(host->BloomFog()->Level1()->Width(), 800);
    EXPECT_TRUE(calls.end() != std::find(calls.begin(), calls.end(), "menu.SetPixelResolution 640x480"));
}

TEST_F(HostPostprocessingGL, AReloadedShaderReachesAnEffectAndTheBatchManager)
{
    Load();
    HotReloadManager& hot = *host->HotReload();
    // The effects hold their own wrappers; a reload announced on one of them reaches its holder.
    Post::LUT& lut = *host->LUTEffect();
    Framework::Effect& freshLut = hot.Content().Reload<Framework::Effect>(Post::LUT::shaderPath);
    lut.ShaderAsset().SetAsset(freshLut);
    lut.ShaderAsset().RaiseHotReload();
    EXPECT_EQ(freshLut.Parameters()["LUT"]->GetValueTexture2D(), &lut.Texture()->Asset());
    EXPECT_EQ(freshLut.Parameters()["DitherMultiplier"]->GetValueVector2(), Framework::Vector2(200, 90));
    lut.SetCameraOffset({1, 1}, 0.0f);
    EXPECT_EQ(freshLut.Parameters()["CameraOffset"]->GetValueVector2(), Framework::Vector2(1.0f / 800, 1.0f / 360));
    EXPECT_TRUE(Near(DrawFrame().second, Color::Lime())) << "drawn through the new program";

    // The batch manager's sprite effect comes through the same reloadable content.
    Zividuz::Graphics::BatchManager& batches = *host->Batches();
    auto* watched = dynamic_cast<Detail::WatchedEffect*>(&batches.BasicEffectAsset());
    ASSERT_NE(watched, nullptr);
    EXPECT_EQ(watched->Watched().AssetPath(), "Effects/Objects/PremultipliedAlpha");
    Framework::Effect& freshSprites = hot.Content().Reload<Framework::Effect>("Effects/Objects/PremultipliedAlpha");
    ASSERT_NE(batches.FastSprites()->BasicEffect(), &freshSprites);
    watched->Watched().SetAsset(freshSprites);
    watched->Watched().RaiseHotReload();
    EXPECT_EQ(batches.FastSprites()->BasicEffect(), &freshSprites);
    EXPECT_TRUE(Near(DrawFrame().second, Color::Lime()));
}

// Full-screen passes are counted by the device: quads that cover their whole target. A frame
// whose effects are all idle draws only the final copy to the window, the colour grading one
// more; a fade still at 0 is left out.
TEST_F(HostPostprocessingGL, AnIdleFrameDrawsOnlyTheFinalCopy)
{
    Load();
    Post::LUT& lut = *host->LUTEffect();
    lut.SetIsActive(false);
    DrawFrame();
    auto passes = [&] {
        DrawFrame();
        return host->GraphicsDevice().Metrics().FullTargetDrawCount;
    };
    EXPECT_EQ(passes(), 1);
    lut.SetIsActive(true);
    EXPECT_EQ(passes(), 2);
    // The first step's fade is drawn at the level before it, still 0.
    host->FadeOutEffect()->SetTarget(1.0f);
    EXPECT_EQ(passes(), 2);
    host->Update(Frame(166'666));
    EXPECT_EQ(passes(), 2);
    host->Update(Frame(166'666));
    EXPECT_EQ(passes(), 3);
}

// The demo, its cells transition showing: the world's own picture, shadow and layers (4), the
// cells (six pattern passes and the final one), the bloom (6), the colour grading and the final
// copy. The cells fully closed by the test (level 1, the ring set back to its start, where the
// demo's sequence moves it on by a step) draw none of theirs.
TEST(HostFramePasses, TheDemoDrawsTheCellsOnlyWhileTheyShow)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.capture = {100, 200, 201, 202};
    std::map<uint64_t, int64_t> passes;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        passes[step] = host.GraphicsDevice().Metrics().FullTargetDrawCount;
        Post::CellsEffect& cells = *host.CellsEffect();
        if (step == 200 || step == 201) {
            cells.SetAnimation(0.0f);
            cells.SetLevel(1.0f);
        }
    };
    run.Play(202);
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[100], 19);
    EXPECT_EQ(passes[200], 19);
    EXPECT_EQ(passes[201], 12) << "fully closed: a clear, no pass";
    EXPECT_EQ(passes[202], 12);
}
