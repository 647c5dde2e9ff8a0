// The save manager's indicator drawn by the real host: "saving" with its icon over the picture
// while a checkpoint is written, "loading" on black while one is read.
#include "LimeHost.h"

#include "play/TestSaveRoot.h"
#include "saves/SaveManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace HostTest;

namespace {

struct SavedWorld : Zividuz::Saves::ISaveRootSource {
    std::unique_ptr<Zividuz::Saves::SaveRoot> BuildSaveData() override
    {
        return SaveTesting::TestSaveRoot::Make(4);
    }
};

class HostSaveIndicatorGL : public LimeHost {
protected:
    HostSaveIndicatorGL() : savedGame(GameModes::createGame) {}
    ~HostSaveIndicatorGL() override { GameModes::createGame = savedGame; }

    std::vector<Framework::Color> Drawn()
    {
        host->Draw(Frame(16'666));
        std::vector<Framework::Color> pixels(400 * 180);
        host->GraphicsDevice().GetBackBufferData(std::nullopt, std::span<Framework::Color>(pixels));
        return pixels;
    }
    static Framework::Color At(const std::vector<Framework::Color>& pixels, int x, int y)
    {
        return pixels[static_cast<std::size_t>(y * 400 + x)];
    }
    // Whitish pixels (the label) in the top band around the middle, where the block centres on
    // x = half the width, y = 48 of the interface's picture (half of both in the window here).
    static int LabelPixels(const std::vector<Framework::Color>& pixels)
    {
        int count = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 140; x < 260; ++x)
                if (const Framework::Color c = At(pixels, x, y); c.R > 150 && c.B > 150)
                    ++count;
        return count;
    }
    // Pixels of the band that are neither the picture behind nor the label.
    static int OtherPixels(const std::vector<Framework::Color>& pixels, Framework::Color behind)
    {
        int count = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 140; x < 260; ++x)
                if (const Framework::Color c = At(pixels, x, y); !Near(c, behind) && !(c.R > 150 && c.B > 150))
                    ++count;
        return count;
    }
    void StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            host->Update(Frame(EngineSystem::stepTicks + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }

    GameModes::GameModeMaker savedGame;
};

} // namespace

TEST_F(HostSaveIndicatorGL, SavingShowsOverThePictureAndLoadingOnBlack)
{
    SaveTesting::TestSaveRoot::Register();
    Load();
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    std::vector<Framework::Color> pixels = Drawn();
    EXPECT_EQ(LabelPixels(pixels), 0); // hidden at start-up
    EXPECT_TRUE(Near(At(pixels, 200, 24), Framework::Color::Lime()));

    SavedWorld world;
    ASSERT_TRUE(manager->SaveCheckpoint(&world, false));
    // The manager's step marks the job's time (the host's first steps after the save's start
    // may be skipped as slow frames).
    for (int i = 0; i < 5 && !manager->IsIndicatorShown(); ++i)
        host->Update(Frame(EngineSystem::stepTicks + 1));
    ASSERT_TRUE(manager->IsIndicatorShown());
    pixels = Drawn();
    EXPECT_GT(LabelPixels(pixels), 10);
    EXPECT_GT(OtherPixels(pixels, Framework::Color::Lime()), 4); // the icon beside it
    for (const Framework::Point p : {Framework::Point(5, 5), Framework::Point(200, 100), Framework::Point(395, 175)})
        EXPECT_TRUE(Near(At(pixels, p.X, p.Y), Framework::Color::Lime())) << p.X << "," << p.Y;
    StepUntil([&] { return manager->CanSaveGame(); });
    // A quarter second of engine time after the job, the indicator is gone.
    for (int i = 0; i < 20; ++i)
        host->Update(Frame(EngineSystem::stepTicks + 1));
    EXPECT_EQ(LabelPixels(Drawn()), 0);

    GameModes::createGame = [this](GameModeParams&) -> Owned<GameSystem> {
        return MakeOwned<LimeWorld>(*host, calls);
    };
    manager->ClearCheckpoint();
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    ASSERT_TRUE(manager->IsMainThreadWaitingForLoad());
    host->Update(Frame(EngineSystem::stepTicks + 1));
    pixels = Drawn();
    EXPECT_GT(LabelPixels(pixels), 10);
    EXPECT_GT(OtherPixels(pixels, Framework::Color::Black()), 4);
    for (const Framework::Point p : {Framework::Point(5, 5), Framework::Point(200, 100), Framework::Point(395, 175)})
        EXPECT_TRUE(Near(At(pixels, p.X, p.Y), Framework::Color::Black())) << p.X << "," << p.Y;
    StepUntil([&] { return !manager->IsMainThreadWaitingForLoad(); });
}
