// The level's interface pass starts a scheduled area title once its second has passed on the
// host's clock, plays the stinger and draws the banner; with the HUD off it only starts it.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "SpriteFont.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/localization/FontLocalization.h"
#include "engine/localization/Localization.h"

using namespace SceneGL;
using Zividuz::Engine::LocToken;

namespace {

class AreaTitleGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        LoadDemo();
        Scene::Level& level = world->level;
        ASSERT_NE(level.AreaTitles(), nullptr);
        level.SetArea(LocToken::CreateLiteral("caves"), "", true); // the level's first: no title
        ASSERT_FALSE(level.AreaTitles()->IsScheduled());
        level.SetArea(LocToken::CreateLiteral("lab"), "", true);
        ASSERT_TRUE(level.AreaTitles()->IsScheduled());
    }
    // Runs host frames until a second and a bit has passed on its clock.
    void WaitASecond()
    {
        const double start = host->CameraClock().Time();
        for (int i = 0; i < 200 && host->CameraClock().Time() - start < 1.1; ++i)
            host->Update(Frame(166'666));
        ASSERT_GE(host->CameraClock().Time() - start, 1.1);
        if (Zividuz::Engine::IFadeOutEffect* fade = host->Fade()) {
            ASSERT_LT(fade->Level(), 0.5f);
        }
    }
    // The level's own switch; the host's joins it in the same test.
    void Hud(bool on) { world->level.isHUDLocallyEnabled = on; }
    int64_t DrawUI()
    {
        host->LowRes()->Begin();
        // The interface frame: batch camera at the origin over the whole picture.
        Zividuz::Graphics::BatchManager& batches = *host->Batches();
        batches.UpdateRenderData(Framework::Point(0, 0), 0, 0, Framework::TimeSpan());
        batches.SetViewport(Framework::Rectangle(0, 0, host->LowRes()->PixelWidth(), host->LowRes()->PixelHeight()));
        batches.UpdateRenderTargetMatrix();
        host->Device()->ResetMetrics();
        world->level.DrawUI(*host->Batches());
        return host->Device()->Metrics().DrawCount;
    }
    std::size_t Stingers() const
    {
        std::size_t n = 0;
        for (const Sound::Played& p : sound->played)
            n += p.name == "interface_sounds/level_stinger" ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(AreaTitleGL, ANewAreasTitleStartsWithItsStingerAndDrawsTheBanner)
{
    EXPECT_EQ(DrawUI(), 0); // still waiting
    WaitASecond();
    EXPECT_GE(DrawUI(), 2); // band and text
    EXPECT_TRUE(world->level.AreaTitles()->IsShowing());
    EXPECT_EQ(Stingers(), 1u);
    EXPECT_EQ(DrawUI(), DrawUI());
    EXPECT_EQ(Stingers(), 1u);

    // Halfway through, the band spans the middle above the centre and the text sits on it.
    for (int i = 0; i < 150; ++i)
        host->Update(Frame(166'666));
    DrawUI();
    const Zividuz::Engine::Image picture = world->Picture();
    const std::filesystem::path folder = TestSupport::TestOutputDir();
    std::filesystem::create_directories(folder);
    Zividuz::Engine::WritePng(folder / "scene_area_title.png", picture);
    const int w = picture.width, y = picture.height / 2 - 48;
    const auto lit = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int dy = -12; dy < 12; ++dy) {
                const Framework::Color c = picture.At(x, y + dy);
                n += c.R + c.G + c.B > 60 ? 1 : 0;
            }
        return n;
    };
    // The white text spans the width of "lab" once, centred.
    int left = w, right = -1;
    for (int x = 0; x < w; ++x)
        for (int dy = -12; dy < 12; ++dy) {
            const Framework::Color c = picture.At(x, y + dy);
            if (c.R + c.G + c.B > 600) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    const Framework::SpriteFont* font =
        host->Localization()->GetFont(Zividuz::Engine::FontLocalization::FONT_MENU_LARGE());
    ASSERT_NE(font, nullptr);
    const float width = font->MeasureString("lab").X;
    ASSERT_GE(right, left);
    EXPECT_LE(right - left + 1, static_cast<int>(width) + 1);
    EXPECT_GE(right - left + 1, static_cast<int>(width) / 2);
    EXPECT_NEAR((left + right) / 2, w / 2, 3);
    EXPECT_EQ(lit(0, w / 2 - 140), 0);           // nothing beyond the band's reach
    EXPECT_EQ(picture.At(w / 2 - 100, y), picture.At(w / 2 + 99, y)); // mirrored halves
}

TEST_F(AreaTitleGL, WithTheHUDOffTheTitleStartsAndPlaysButNothingIsDrawn)
{
    Hud(false);
    WaitASecond();
    EXPECT_EQ(DrawUI(), 0);
    EXPECT_TRUE(world->level.AreaTitles()->IsShowing());
    EXPECT_EQ(Stingers(), 1u);
    Hud(true);
    EXPECT_GE(DrawUI(), 2);
}
