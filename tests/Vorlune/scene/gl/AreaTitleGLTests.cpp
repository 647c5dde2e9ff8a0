// The level's interface pass starts a scheduled area title once its second has passed on the
// host's clock, plays the stinger and draws the banner; with the HUD off it only starts it.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "engine/host/IFadeOutEffect.h"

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
