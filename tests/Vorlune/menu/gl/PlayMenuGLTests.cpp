// The game started with no arguments, played headless: the main menu comes up through the
// loading sequence, its items start levels and screens, and Exit ends the program.
#include "PlayRun.h"

#include "engine/ui/Button.h"
#include "engine/ui/UILocalization.h"
#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/panels/MainMenu.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>

using Framework::Color;
using TestSupport::PlayRun;
using Zividuz::Engine::EngineSystem;
using Zividuz::Menu::MenuWorld;

namespace {

bool Lit(Color c)
{
    return c.R >= 40 || c.G >= 40 || c.B >= 40;
}

int LitPixels(const TestSupport::Image& image, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            lit += Lit(image.At(x, y)) ? 1 : 0;
    return lit;
}

MenuWorld* Menu(EngineSystem& host)
{
    return dynamic_cast<MenuWorld*>(host.CurrentSystem());
}

std::string SelectedCaption(MenuWorld& world)
{
    auto* selected = dynamic_cast<Zividuz::Engine::UI::BasicControls::Button*>(
        world.MenuState()->MainMenuPanel().SelectedChild());
    return selected ? selected->CaptionID().token : "";
}

// Presses a key for two steps and waits a few more.
std::string Press(const std::string& key)
{
    return "key down " + key + "\nwait 2\nkey up " + key + "\nwait 6\n";
}

} // namespace

TEST(PlayMenuGL, StartingWithoutArgumentsShowsTheMainMenuWithItsVersionText)
{
    PlayRun run;
    run.menuMode = true;
    run.capture = {0, 140};
    float versionWidth = 0;
    bool menuShown = false;
    std::string selected;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr) << "step " << step;
        versionWidth = world->VersionTextDimensions().X;
        if (step == 140) {
            menuShown = world->MenuState()->IsMainMenu();
            selected = SelectedCaption(*world);
        }
    };
    const auto played = run.Play(141);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(selected, "menu_new_game");
    const auto& dark = played.Frame(0).lowRes;
    const auto& shown = played.Frame(140).lowRes;
    ASSERT_FALSE(shown.Empty());
    EXPECT_EQ(LitPixels(dark, 0, 0, dark.width, dark.height), 0);
    EXPECT_GT(LitPixels(shown, 0, 0, shown.width, shown.height), 200);

    // The version text ends 3 pixels before the right edge of a 640-pixel-wide picture.
    ASSERT_EQ(shown.width, 640);
    ASSERT_GT(versionWidth, 0.0f);
    const Framework::Vector2 at = MenuWorld::VersionTextPosition(shown.width, shown.height, versionWidth);
    EXPECT_FLOAT_EQ(at.X + versionWidth, 637.0f);
    const int left = static_cast<int>(at.X), top = static_cast<int>(at.Y);
    EXPECT_GT(LitPixels(shown, left, top, 637, top + 12), 0);
    EXPECT_EQ(LitPixels(shown, 637, top, 640, top + 12), 0);
    EXPECT_EQ(played.stateHash, std::nullopt);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, WithCreditsShownDownDownEnterStartsTheDemo)
{
    PlayRun run;
    run.menuMode = true;
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.showCredits.SetValue(true); };
    run.script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter");
    run.capture = {230};
    std::string level;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        Zividuz::Scene::Level* running = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        level = running ? running->Name() : "";
    };
    const auto played = run.Play(231);
    EXPECT_EQ(level, "demo");
    EXPECT_TRUE(played.stateHash.has_value());
}

TEST(PlayMenuGL, OptionsAndBackReturnToTheMainMenuWithOptionsSelected)
{
    PlayRun run;
    run.menuMode = true;
    run.script = "wait 150\n" + Press("Down") + Press("Down") + Press("Enter") + "wait 10\n" + Press("Escape");
    run.capture = {175, 220};
    std::map<uint64_t, std::pair<bool, std::string>> seen;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        seen[step] = {world->MenuState()->IsMainMenu(), SelectedCaption(*world)};
    };
    run.Play(221);
    EXPECT_FALSE(seen[175].first) << "the options screen is shown";
    EXPECT_TRUE(seen[220].first);
    EXPECT_EQ(seen[220].second, "menu_options");
}

TEST(PlayMenuGL, ExitEndsTheProgramCleanly)
{
    PlayRun run;
    run.menuMode = true;
    run.script = "wait 150\n" + Press("Up") + Press("Enter");
    const auto played = run.Play(600);
    EXPECT_LT(played.steps, 600u);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuGL, SixHundredStepsOnTheMenuLogNoError)
{
    PlayRun run;
    run.menuMode = true;
    const auto played = run.Play(600);
    EXPECT_EQ(played.steps, 600u);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}
