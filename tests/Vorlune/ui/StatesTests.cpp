/*
 * Exercises the screen navigation: a current screen, a stack of those left behind, and events
 * raised on leaving and entering. Three logging screens are registered by name, and most checks
 * compare the current screen, the stack and the event log after each move. Installation comes
 * first, since it enters the main menu and starts with an empty stack. Later tests cover the back
 * key, stylesheets, and handlers that navigate or save settings on the way back.
 */
#include "UITestSupport.h"

#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/errors/ArgumentException.h"
#include "engine/ui/UIStates.h"

#include <gtest/gtest.h>

using namespace UITesting;

namespace {

// A screen that logs its navigation events and may refuse to be left.
class Screen : public Panel {
public:
    // The parameter has been moved from by the time the body runs, so the listener reads the
    // member through this. It also keeps a reference to the log, which must outlive the screen.
    Screen(IUIHost& host, std::string name, std::vector<std::string>& log) : Panel(host), name(std::move(name))
    {
        for (const char* event : {"navigate", "navigate_away"})
            Events().AddListener(event, [this, &log, event](UIControl&, UIEventArgs&) {
                log.push_back(std::string(event) + " " + this->name);
            });
    }
    bool OnBeforeNavigate(std::string_view) override { return allowNavigate; }
    bool OnBeforeNavigateBack() override { return allowBack; }

    std::string name;
    bool allowNavigate = true;
    bool allowBack = true;
};

class TestStates : public UIStates {
public:
    TestStates(IUIHost& host, std::vector<std::string>& log)
    {
        // The order fixes the indices by which the fixture picks its screens. The states own the
        // screens; the list holds plain pointers to them.
        for (const char* name : {"main_menu", "options", "options_video"})
            screens.push_back(&AddState(name, std::make_unique<Screen>(host, name, log)));
    }
    void UseOwnStylesheet(Stylesheet& value) { stylesheet = &value; }
    // Makes installation end on the main menu, so each test that installs starts there.
    void OnInitialize() override { Navigate("main_menu"); }
    // Null is recorded as well, which lets a test tell an attempt with nothing to return to from
    // no attempt.
    void OnNavigateBack(UIContainer* reached) override { backResults.push_back(reached); }

    std::vector<Screen*> screens;
    std::vector<UIContainer*> backResults;
};

// The host and the log come before the states that refer to them, and the screen references come
// after.
struct StatesFixture : testing::Test {
    TestHost host;
    std::vector<std::string> log;
    TestStates states{host, log};
    Screen& main = *states.screens[0];
    Screen& options = *states.screens[1];
    Screen& video = *states.screens[2];

    void Step(UINavigation navigation)
    {
        host.input.Navigation = navigation;
        states.Update(host.input);
    }
};

} // namespace

TEST_F(StatesFixture, NavigateAndBackRaiseTheEventsAndKeepTheStack)
{
    states.UIInitialize();
    EXPECT_EQ(states.State(), &main);
    EXPECT_EQ(log, (std::vector<std::string>{"navigate main_menu"}));

    log.clear();
    auto& item = options.AddChild(std::make_unique<PlainSelectable>(host));
    options.SetSelectedChild(&item);
    options.SetLayoutDirty();
    // Leaves the screen clean and with a selection, so the checks after entering it show what
    // navigation itself changed.
    options.UpdateLayout();
    EXPECT_EQ(states.Navigate("options"), &options);
    EXPECT_EQ(options.SelectedChild(), nullptr);
    // Entered screens are laid out at their next update.
    EXPECT_TRUE(options.IsLayoutDirty());
    EXPECT_EQ(states.Navigate("options_video"), &video);
    // The stack holds only the screens left, oldest first; the current one is not on it.
    EXPECT_EQ(states.StateStack(), (std::vector<UIContainer*>{&main, &options}));

    options.SetSelectedChild(&item);
    EXPECT_EQ(states.NavigateBack(), &options);
    EXPECT_EQ(options.SelectedChild(), nullptr);
    // A screen returned to is laid out at once.
    EXPECT_FALSE(options.IsLayoutDirty());
    EXPECT_EQ(states.NavigateBack(), &main);
    // Each move raises the leaving event before the entering one, and going back uses the same two
    // events as going forward.
    EXPECT_EQ(log, (std::vector<std::string>{"navigate_away main_menu", "navigate options", "navigate_away options",
                                             "navigate options_video", "navigate_away options_video",
                                             "navigate options", "navigate_away options", "navigate main_menu"}));
    // Nothing left to go back to.
    log.clear();
    EXPECT_EQ(states.NavigateBack(), nullptr);
    EXPECT_EQ(states.State(), &main);
    EXPECT_TRUE(log.empty());
}

TEST_F(StatesFixture, NavigatingToTheCurrentScreenPushesItSilently)
{
    states.UIInitialize();
    log.clear();
    EXPECT_EQ(states.Navigate("main_menu"), &main);
    EXPECT_EQ(states.StateStack(), (std::vector<UIContainer*>{&main}));
    EXPECT_TRUE(log.empty());
    // The extra entry is popped, but the screen reached is the one already shown, so no event is
    // raised.
    EXPECT_EQ(states.NavigateBack(), &main);
    EXPECT_TRUE(states.StateStack().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(StatesFixture, UnknownNamesAndRefusalsChangeNothing)
{
    states.UIInitialize();
    states.Navigate("options");
    log.clear();

    // An unknown name returns null, while a refusal below returns the screen that stays.
    EXPECT_EQ(states.Navigate("no_such_screen"), nullptr);
    EXPECT_EQ(states.State(), &options);

    // The screen being left decides, so the flags are set on the current one and not on the
    // target.
    options.allowNavigate = false;
    EXPECT_EQ(states.Navigate("options_video"), &options);
    options.allowBack = false;
    EXPECT_EQ(states.NavigateBack(), &options);
    EXPECT_EQ(states.State(), &options);
    EXPECT_EQ(states.StateStack(), (std::vector<UIContainer*>{&main}));
    EXPECT_TRUE(log.empty());
}

TEST_F(StatesFixture, TheBackKeyCountsFromTheSecondUpdate)
{
    states.UIInitialize();
    states.Navigate("options");
    states.UIInitialize();
    // Installing again starts from an empty stack.
    EXPECT_TRUE(states.StateStack().empty());
    states.Navigate("options");

    // The first update after installation ignores the back key altogether: the screen stays and
    // the callback is not called.
    Step(UINavigation::BACK);
    EXPECT_EQ(states.State(), &options);
    EXPECT_TRUE(states.backResults.empty());

    Step(UINavigation::BACK);
    EXPECT_EQ(states.State(), &main);
    EXPECT_EQ(states.backResults, (std::vector<UIContainer*>{&main}));

    // The stack is empty now, so the callback still runs but gets null and the main menu stays.
    Step(UINavigation::BACK);
    EXPECT_EQ(states.State(), &main);
    EXPECT_EQ(states.backResults, (std::vector<UIContainer*>{&main, nullptr}));
}

TEST_F(StatesFixture, LayoutDirtyMarksTheCurrentAndTheStackedScreens)
{
    states.UIInitialize();
    states.Navigate("options");
    // All three are cleaned first, so a dirty flag afterwards can only come from the call under
    // test. The video screen is neither current nor stacked and must stay clean.
    for (Screen* screen : states.screens) {
        screen->SetLayoutDirty();
        screen->UpdateLayout();
    }
    states.OnLayoutDirty();
    EXPECT_TRUE(main.IsLayoutDirty());
    EXPECT_TRUE(options.IsLayoutDirty());
    EXPECT_FALSE(video.IsLayoutDirty());
}

TEST_F(StatesFixture, FinalizeLeavesTheCurrentScreen)
{
    // Before installation there is no current screen, so finalizing raises nothing.
    states.UIFinalize();
    EXPECT_TRUE(log.empty());
    states.UIInitialize();
    log.clear();
    states.UIFinalize();
    EXPECT_EQ(log, (std::vector<std::string>{"navigate_away main_menu"}));
}

TEST_F(StatesFixture, ANameIsRegisteredOnce)
{
    // The second screen under the name is rejected and the first stays registered.
    EXPECT_THROW(states.AddState("options", std::make_unique<Screen>(host, "again", log)), ArgumentException);
    EXPECT_EQ(states.FindState("options"), &options);
}

TEST_F(StatesFixture, TheOwnStylesheetGoesToEveryScreenOnInstallation)
{
    Stylesheet own(host);
    auto ownPanel = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    own.AddStyle("panel", std::move(ownPanel));
    // Must be set before installation, which is the step that hands it to the screens, including
    // those not yet visited.
    states.UseOwnStylesheet(own);
    states.UIInitialize();
    for (Screen* screen : states.screens)
        EXPECT_EQ(screen->Style(), &own.GetStyle("panel", StylesheetContext::ANY));

    // A stylesheet handed over later replaces it on every screen.
    Stylesheet manager(host);
    manager.AddStyle("panel", BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS)));
    states.SetStylesheet(manager);
    for (Screen* screen : states.screens)
        EXPECT_EQ(screen->Style(), &manager.GetStyle("panel", StylesheetContext::ANY));
}

TEST_F(StatesFixture, HandlersNavigate)
{
    states.UIInitialize();
    UIEventArgs args;
    // The factory only returns a handler; the navigation happens when it is called with a sender
    // and arguments.
    states.CreateNavigate("options_video")(main, args);
    EXPECT_EQ(states.State(), &video);
    states.CreateBack()(video, args);
    EXPECT_EQ(states.State(), &main);
}

TEST_F(StatesFixture, BackSaveSettingsWritesOnlyUnsavedSettings)
{
    // Declared first so that the directory outlives the platform that keeps its data there. Being
    // new, it holds no settings yet.
    TestSupport::TempDir temp;
    PlatformAPI::DesktopOptions platformOptions;
    platformOptions.dataRoot = temp.Path();
    platformOptions.storefronts.emplace();
    PlatformAPI::PlatformDesktop platform(std::move(platformOptions));
    auto& storage = platform.Storage();
    ConfigurationFile settings(storage, SettingsDefaults{});
    const auto stored = [&] {
        return storage.StorageItemExists(PlatformAPI::StorageCategory::CONFIG, "settings");
    };
    states.UIInitialize();
    UIEventArgs args;
    auto backSave = states.CreateBackSaveSettings(settings);

    states.Navigate("options");
    ASSERT_FALSE(settings.IsUnsaved());
    backSave(options, args);
    // Going back happens even with nothing to save, and no settings item is created.
    EXPECT_EQ(states.State(), &main);
    EXPECT_FALSE(stored());

    states.Navigate("options");
    // Changing a value marks the settings unsaved, so the same handler now writes them and clears
    // the mark.
    settings.showCredits.SetValue(true);
    ASSERT_TRUE(settings.IsUnsaved());
    backSave(options, args);
    EXPECT_EQ(states.State(), &main);
    EXPECT_FALSE(settings.IsUnsaved());
    EXPECT_TRUE(stored());
}
