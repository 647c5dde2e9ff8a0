/*
 * Runs a MenuWorld on a shared bare engine with fake services and follows it through construction,
 * theme choice, the hand-over to the menu, fading, drawing, locale reload and disposal. Services
 * and text batches write to one log, whose order the tests compare. The theme makers are
 * replaceable statics: the fixture swaps in a theme of one second and puts the old makers back
 * afterwards. A test builds its world with Make, moves it on with Step or Draw where it needs to,
 * and disposes it before ending.
 */
#include "MenuTestSupport.h"

#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/themes/MenuThemes.h"

#include <gtest/gtest.h>

using namespace MenuTesting;
using Zividuz::Menu::MenuThemeKind;
using Zividuz::Menu::MenuThemes;
using Zividuz::Menu::MenuWorld;

namespace {

struct MenuWorldFixture : testing::Test {
    // One engine serves the whole suite: gtest calls the two static functions once around all of
    // its tests.
    static inline BareEngine* bare = nullptr;
    static void SetUpTestSuite() { bare = new BareEngine; }
    static void TearDownTestSuite()
    {
        delete bare;
        bare = nullptr;
    }

    // The world's own rules are told with a plain one-second theme; the themes have their tests.
    void SetUp() override
    {
        // Kept before the makers are overwritten. They are static, so without the restore in
        // TearDown the plain theme would stay in place for later tests in the same program.
        saved = {MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod};
        const auto plain = [](MenuWorld& world) -> Owned<Zividuz::Menu::MenuTheme> {
            return MakeOwned<OneSecondTheme>(world.Services());
        };
        MenuThemes::createJaws = MenuThemes::createXmas = MenuThemes::createMod = plain;
    }
    void TearDown() override { std::tie(MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod) = saved; }

    std::tuple<MenuThemes::Maker, MenuThemes::Maker, MenuThemes::Maker> saved;
    Log log;
    MenuStyle ui;
    RecordingBatches batches{log};
    std::unique_ptr<Framework::SpriteFont> font = FixedFont();
    // Borrowed, since the world owns the services. Make replaces the pointer, and it stays
    // readable after Dispose for as long as the test holds that world.
    FakeMenuServices* services = nullptr;

    // Builds the fake services, lets setUp change them and then hands them to a new world. setUp
    // has to run before the world is made, because the constructor already acts on values such as
    // loading and the mod's mode.
    Owned<MenuWorld> Make(std::function<void(FakeMenuServices&)> setUp = {})
    {
        auto made = std::make_unique<FakeMenuServices>(log, &ui.host);
        made->stylesheet = ui.style.get();
        made->batches = &batches;
        made->font = font.get();
        if (setUp)
            setUp(*made);
        services = made.get();
        return MakeOwned<MenuWorld>(*bare->engine, std::move(made));
    }
    // One frame: the clock moves first, then the world, then whichever screen is shown. A menu
    // handed over by world.Update() therefore gets its first update within the same Step.
    void Step(MenuWorld& world, double seconds)
    {
        services->time += seconds;
        world.Update();
        if (services->shown)
            services->shown->Update(ui.host.input);
    }
};

} // namespace

TEST_F(MenuWorldFixture, ConstructionRunsItsStepsInOrderAndTheFadeTwiceOnceLoaded)
{
    for (const bool loading : {false, true}) {
        SCOPED_TRACE(loading);
        // The log outlives each world, so it is emptied before the next one records its steps.
        log.calls.clear();
        auto world = Make([&](FakeMenuServices& s) { s.loading = loading; });
        std::vector<std::string> expected{"SetUILayerVisible 1", "SetFadeLevel 1.000000", "SetStyleContext 1"};
        // With nothing left to load, the fade is set to 1 a second time before the font is
        // fetched. OnFinishLoading sets the same level when it is called later.
        if (!loading)
            expected.push_back("SetFadeLevel 1.000000");
        expected.push_back("Font font_small");
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(ui.host.context, StylesheetContext::MAIN_MENU);
        EXPECT_TRUE(world->Theme().HasStarted());
        EXPECT_EQ(world->VersionTextDimensions().X, 30.0f); // "1.2.3", 6 pixels a character
        EXPECT_EQ(services->shown, nullptr);
        world->Dispose();
    }
}

TEST_F(MenuWorldFixture, TheThemeFollowsOnlyALoadedModsMenuMode)
{
    struct Case {
        bool loaded;
        int mode;
        MenuThemeKind kind;
    };
    // The mode counts only when a mod is loaded: 1 gives XMAS and 2 gives MOD, while 0, 3 and -1
    // end at JAWS. Without a loaded mod even 1 and 2 give JAWS.
    const Case cases[] = {{false, 0, MenuThemeKind::JAWS}, {false, 1, MenuThemeKind::JAWS},
                          {false, 2, MenuThemeKind::JAWS}, {true, 0, MenuThemeKind::JAWS},
                          {true, 1, MenuThemeKind::XMAS},  {true, 2, MenuThemeKind::MOD},
                          {true, 3, MenuThemeKind::JAWS},  {true, -1, MenuThemeKind::JAWS}};
    std::vector<MenuThemeKind> made;
    // Hides the fixture's member of the same name and holds the plain makers. They go back at the
    // end, because the recording makers refer to the local made.
    const auto saved = std::tuple{MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod};
    // Returns a maker that notes its kind and then builds the plain theme. kind is captured by
    // value because it is a parameter of this call, gone by the time a world asks for its theme.
    const auto maker = [&made](MenuThemeKind kind) {
        return [&made, kind](MenuWorld& world) -> Owned<Zividuz::Menu::MenuTheme> {
            made.push_back(kind);
            return MakeOwned<OneSecondTheme>(world.Services());
        };
    };
    MenuThemes::createJaws = maker(MenuThemeKind::JAWS);
    MenuThemes::createXmas = maker(MenuThemeKind::XMAS);
    MenuThemes::createMod = maker(MenuThemeKind::MOD);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " " << c.mode);
        made.clear();
        auto world = Make([&](FakeMenuServices& s) {
            s.mod.isLoaded = c.loaded;
            s.mod.menuTheme = static_cast<ModMenuMode>(c.mode);
        });
        // A list of exactly one entry also shows that the other two makers did not run.
        EXPECT_EQ(made, std::vector<MenuThemeKind>{c.kind});
        EXPECT_EQ(world->ThemeKind(), c.kind);
        world->Dispose();
    }
    std::tie(MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod) = saved;
}

TEST_F(MenuWorldFixture, TheMenuIsHandedOverOnceTheIntroIsOverAndAUserIsSignedIn)
{
    auto world = Make([](FakeMenuServices& s) { s.userValid = false; });
    // A Down press before the hand-over reaches nothing.
    ui.host.input.Navigation = UINavigation::DOWN;
    // Two halves make exactly one second, the length of the theme, so after the second step the
    // missing user alone holds the menu back.
    Step(*world, 0.5);
    EXPECT_EQ(services->shown, nullptr);
    Step(*world, 0.5); // the intro is over, the user is not
    EXPECT_EQ(services->shown, nullptr);
    ui.host.input.Navigation = UINavigation::NONE;
    services->userValid = true;
    Step(*world, 1.0 / 60);
    ASSERT_EQ(services->shown, world->MenuState());
    EXPECT_TRUE(world->MenuState()->IsMainMenu());
    // Counted after the hand-over and again one frame later, so a repeated hand-over would show as
    // a difference.
    const auto shows = std::count(log.calls.begin(), log.calls.end(), "Show");
    Step(*world, 1.0 / 60);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "Show"), shows) << "handed over once";
    world->Dispose();
    EXPECT_EQ(services->shown, nullptr) << "the manager keeps no screen of a disposed world";
    EXPECT_TRUE(world->Theme().IsDisposed());
}

TEST_F(MenuWorldFixture, TheFadeStartsDarkAndClearsOverOneSecondOfDrawnTime)
{
    auto world = Make();
    EXPECT_FLOAT_EQ(services->fadeLevel, 1.0f);
    // The fade follows the services' frame ticks and not Draw's first argument: 166,666 ticks are
    // 0.0166666 seconds, whereas 0.02 would have left 0.98.
    services->deltaTicks = 166'666;
    world->Draw(0.02f, 0.25f);
    EXPECT_NEAR(services->fadeLevel, 1.0f - 0.0166666f, 1e-5);
    // Together with the draw above this makes sixty: 60 x 0.0166666 = 0.999996, which leaves about
    // 0.000004. One more draw would pass below zero and is held at exactly 0.
    for (int frame = 0; frame < 59; ++frame)
        world->Draw(0.02f, 0.25f);
    EXPECT_NEAR(services->fadeLevel, 0.0f, 1e-5);
    world->Draw(0.02f, 0.25f);
    EXPECT_EQ(services->fadeLevel, 0.0f);
    world->OnFinishLoading();
    EXPECT_EQ(services->fadeLevel, 1.0f);
    world->Dispose();
}

TEST_F(MenuWorldFixture, EachDrawSetsTheFrameValuesClearsThenDrawsTheVersionInTheCentredRegion)
{
    struct Case {
        int width, height;
        Framework::Rectangle viewport;
        float textRight;
    };
    // The region is 840 by 360, centred in the window: (640 - 840) / 2 = -100, then (1000 - 840) /
    // 2 = 80 across and (400 - 360) / 2 = 20 down. The text ends 317 pixels right of the window's
    // centre: 320 + 317 = 637 and 500 + 317 = 817.
    const Case cases[] = {{640, 360, {-100, 0, 840, 360}, 637.0f}, {1000, 400, {80, 20, 840, 360}, 817.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto world = Make([&](FakeMenuServices& s) {
            s.pixelWidth = c.width;
            s.pixelHeight = c.height;
            s.time = 12.5;
        });
        log.calls.clear();
        world->Draw(0.05f, 0.75f);
        // The fade level is one frame's step below 1. The viewport and its matrix are set before
        // the clear, and the text comes last.
        const std::vector<std::string> expected{"UpdateRenderData", "SetFadeLevel 0.983333", "SetViewport",
                                                "UpdateRenderTargetMatrix", "ClearScreen", "BeginText",
                                                "DrawText 1.2.3", "EndText"};
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(batches.cameraPosition, Framework::Point(0, 0));
        EXPECT_EQ(batches.lerp, 0.75f);
        EXPECT_EQ(batches.time, 12.5);
        EXPECT_EQ(batches.deltaTime.Ticks(), Framework::TimeSpan::FromSeconds(0.05f).Ticks());
        EXPECT_EQ(batches.viewport, c.viewport);
        // The version text is 30 pixels wide, so its left edge plus 30 is the right edge that the
        // table gives.
        EXPECT_EQ(batches.textPosition.X + 30.0f, c.textRight);
        EXPECT_EQ(batches.textPosition.Y, static_cast<float>(c.height / 2 - 176));
        EXPECT_EQ(batches.textColour, Framework::Color::White());
        world->Dispose();
    }
}

TEST_F(MenuWorldFixture, OnlyRandomIsThereAndTheLocaleIsMeasuredAgain)
{
    // A start time other than zero shows that seconds are counted from construction: 42.5 - 40 =
    // 2.5.
    auto world = Make([](FakeMenuServices& s) { s.time = 40; });
    EXPECT_NE(world->Random(), nullptr);
    EXPECT_EQ(world->Physics(), nullptr);
    EXPECT_EQ(world->Lighting(), nullptr);
    EXPECT_EQ(world->Circuit(), nullptr);
    EXPECT_EQ(world->Level(), nullptr);
    EXPECT_EQ(world->AllParticles(), nullptr);
    EXPECT_EQ(world->VariantEnemy(), nullptr);
    EXPECT_EQ(world->MusicState(), nullptr);
    EXPECT_EQ(world->Weather(), nullptr);
    EXPECT_EQ(world->Overworld(), nullptr);
    EXPECT_EQ(world->AISoundSystem(), nullptr);
    EXPECT_EQ(world->Camera(), nullptr);
    EXPECT_EQ(world->StateHash(), std::nullopt);
    EXPECT_EQ(world->SecondsSinceStart(), 0.0);
    services->time = 42.5;
    EXPECT_EQ(world->SecondsSinceStart(), 2.5);

    // At eight pixels a character "1.2.3" is 40 wide. ReloadLocale measures with the font that the
    // services hold at that moment, and a null font gives a width of 0.
    auto wide = FixedFont(8);
    services->font = wide.get();
    world->ReloadLocale();
    EXPECT_EQ(world->VersionTextDimensions().X, 40.0f);
    services->font = nullptr;
    world->ReloadLocale();
    EXPECT_EQ(world->VersionTextDimensions().X, 0.0f);
    log.calls.clear();
    world->Draw(0.01f, 0);
    EXPECT_FALSE(log.Has("BeginText")) << "no font, no text";
    world->Dispose();
}

TEST_F(MenuWorldFixture, WithoutAnInterfaceManagerTheMenuShowsItsThemeOnly)
{
    auto world = Make([](FakeMenuServices& s) { s.host = nullptr; });
    EXPECT_EQ(world->MenuState(), nullptr);
    // Two seconds is well past the one-second theme, when a menu would have been handed over. Step
    // checks shown for null, so the world can run on without a screen.
    Step(*world, 2.0);
    EXPECT_EQ(services->shown, nullptr);
    world->Dispose();
}
