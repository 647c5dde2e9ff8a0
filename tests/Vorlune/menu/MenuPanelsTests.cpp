/*
 * Checks which entries the main menu and the pause menu show, which one is selected and what each
 * asks of the services. A test sets flags on the fake services, shows the menu, and compares
 * captions, selection and layout; it then performs an item's action and compares the log, which is
 * usually cleared first so that just that action's calls remain. The main menu is tested inside a
 * MenuUI, rebuilt for each case where one test has several. The pause panel is tested inside a
 * small set of states that counts its return events.
 */
#include "MenuTestSupport.h"

#include "engine/ui/Centered.h"
#include "menu/MenuStates.h"
#include "menu/MenuUI.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/layouts/CenteredBottom.h"
#include "menu/panels/InGameMenu.h"
#include "menu/panels/MainMenu.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MenuTesting;
using namespace Zividuz::Menu;
using Zividuz::Menu::Controls::MainMenuItem;
using Zividuz::Menu::Panels::InGameMenu;
using Zividuz::Menu::Panels::MainMenu;

namespace {

// Anything that is not a button, a null selection included, gives an empty string. The anonymous
// namespace keeps this apart from the function of the same name in the load and save tests, which
// treats labels differently.
std::string Caption(const UIControl* control)
{
    const auto* button = dynamic_cast<const BasicControls::Button*>(control);
    return button ? button->CaptionID().token : "";
}

// Keeps the panel's order, so comparing the list checks both what is shown and where it stands.
std::vector<std::string> VisibleItems(const UIContainer& panel)
{
    std::vector<std::string> names;
    for (const auto& child : panel.Children())
        if (child->IsVisible())
            names.push_back(Caption(child.get()));
    return names;
}

// The front end's menu over the fake services, shown and stepped as the interface manager does.
struct MainMenuFixture : testing::Test {
    // The services point to ui.host and the log, and the menu uses the services, so the members
    // are declared in that order and destroyed in reverse.
    MenuStyle ui;
    Log log;
    FakeMenuServices services{log, &ui.host};
    std::unique_ptr<MenuUI> menu;

    MainMenuFixture()
    {
        services.stylesheet = ui.style.get();
        ui.host.context = StylesheetContext::MAIN_MENU;
    }
    // The menu is built when none exists, so flags read during construction must be set before
    // this call. Showing finalises the set shown before, initialises the menu and gives it the
    // stylesheet; two updates then run before the test reads anything.
    MainMenu& Show()
    {
        if (!menu)
            menu = std::make_unique<MenuUI>(ui.host, services);
        services.Show(menu.get());
        Step();
        Step();
        return menu->MainMenuPanel();
    }
    // A new menu, as the next visit to the front end makes.
    void Reset()
    {
        // The services must let go of the menu before it is destroyed: they keep a raw pointer to
        // the shown set and finalise it on the next Show. On the first pass of a loop nothing is
        // shown and both lines do nothing harmful.
        services.Show(nullptr);
        menu = nullptr;
    }
    void Step()
    {
        menu->Update(ui.host.input);
    }
    // Calls the action directly, so neither input nor the current selection plays a part.
    void Activate(MainMenuItem& item)
    {
        item.PerformAction();
    }
    std::string Selected() { return Caption(menu->MainMenuPanel().SelectedChild()); }
};

} // namespace

TEST_F(MainMenuFixture, WithoutACheckpointNewGameLeadsAndTheColumnIsCentredWithoutContinue)
{
    MainMenu& main = Show();
    // Without a checkpoint Continue is hidden rather than disabled, so it takes no room in the
    // centred column.
    EXPECT_EQ(VisibleItems(main),
              (std::vector<std::string>{"menu_new_game", "menu_load_game", "menu_options", "menu_exit"}));
    EXPECT_EQ(Selected(), "menu_new_game");
    // Four 18-pixel items with 2-pixel margins, centred in the 360-pixel-high panel.
    EXPECT_EQ(main.NewGameButton().Y(), (360 - 4 * 18 - 3 * 2) / 2);
    EXPECT_EQ(dynamic_cast<Centered*>(main.Layout())->offset, 0);

    log.calls.clear();
    Activate(main.NewGameButton());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ClearLastCheckpoint", "LoadLevel lab"})) << "no question asked";
}

TEST_F(MainMenuFixture, WithACheckpointContinueLeadsAndNewGameAsksFirst)
{
    services.checkpoint = true;
    services.lastCheckpoint = true;
    MainMenu& main = Show();
    EXPECT_EQ(VisibleItems(main).front(), "menu_continue");
    EXPECT_EQ(Selected(), "menu_continue");

    log.calls.clear();
    Activate(main.NewGameButton());
    // New Game must stop at the question; the level is loaded by the answer, not by the item's
    // action.
    EXPECT_EQ(log.calls, std::vector<std::string>{"AskYesNo popup_new_game_are_you_sure"});
    services.question(ModalPopupResult::NO);
    EXPECT_EQ(log.calls.size(), 1u) << "No changes nothing";
    EXPECT_TRUE(services.lastCheckpoint);
    // The fake keeps the question after it has been answered, so the same one can be answered a
    // second time, now with Yes. Clearing the last checkpoint must come before loading the level.
    services.question(ModalPopupResult::YES);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"AskYesNo popup_new_game_are_you_sure", "ClearLastCheckpoint",
                                                   "LoadLevel lab"}));

    log.calls.clear();
    Activate(main.ContinueButton());
    EXPECT_EQ(log.calls, std::vector<std::string>{"LoadCheckpointIfExistsSync"});
}

TEST_F(MainMenuFixture, DemoAsksAsNewGameDoesAndCreditsNeverAsks)
{
    services.checkpoint = true;
    services.lastCheckpoint = true;
    services.showCredits = true;
    MainMenu& main = Show();
    EXPECT_EQ(VisibleItems(main), (std::vector<std::string>{"menu_continue", "menu_new_game", "menu_credits",
                                                            "menu_demo", "menu_load_game", "menu_options",
                                                            "menu_exit"}));
    log.calls.clear();
    Activate(main.CreditsButton());
    // The exact comparison shows that neither a question nor ClearLastCheckpoint came with the
    // credits, although a checkpoint exists.
    EXPECT_EQ(log.calls, std::vector<std::string>{"LoadLevel ending"});
    EXPECT_TRUE(services.lastCheckpoint) << "credits leave the last checkpoint";

    log.calls.clear();
    Activate(main.DemoButton());
    ASSERT_TRUE(services.question);
    services.question(ModalPopupResult::YES);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"AskYesNo popup_new_game_are_you_sure", "ClearLastCheckpoint",
                                                   "LoadLevel demo"}));
}

TEST_F(MainMenuFixture, ARememberedItemThatIsGoneIsReplacedByNewGame)
{
    struct Case {
        const char* name;
        bool checkpointBefore, creditsBefore;
        bool checkpointAfter, creditsAfter;
        // A pointer to the accessor, because the button itself does not exist until the case has
        // built its menu.
        MainMenuItem& (MainMenu::*item)() const;
        const char* selectedAfter;
    };
    // Each case selects an item, goes to the options, changes the flags there and comes back. In
    // the third case the credits flag stays on, yet losing the checkpoint alone moves the
    // selection from Demo to New Game; in the fourth nothing changes and Demo stays selected.
    const Case cases[] = {
        {"credits switched off", false, true, false, false, &MainMenu::CreditsButton, "menu_new_game"},
        {"checkpoint gone, Continue", true, false, false, false, &MainMenu::ContinueButton, "menu_new_game"},
        // Demo goes with the checkpoint test, not with the extras test.
        {"checkpoint gone, Demo", true, true, false, true, &MainMenu::DemoButton, "menu_new_game"},
        {"checkpoint kept, Demo", true, true, true, true, &MainMenu::DemoButton, "menu_demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        services.checkpoint = c.checkpointBefore;
        services.showCredits = c.creditsBefore;
        MainMenu& main = Show();
        (main.*c.item)().SetIsSelected(true);
        menu->Navigate("options");
        services.checkpoint = c.checkpointAfter;
        services.showCredits = c.creditsAfter;
        menu->NavigateBack();
        Step();
        Step();
        EXPECT_EQ(Selected(), c.selectedAfter);
    }
}

TEST_F(MainMenuFixture, AModHidesTheExtrasStartsItsFirstLevelAndPlacesTheColumn)
{
    struct Case {
        ModMenuLayout layout;
        int32_t offset;
        bool bottom;
    };
    // The value 5 is no known layout and must fall back to the centred column. The largest offset
    // must reach the layout unchanged, since clamping is the layout's work.
    const Case cases[] = {{ModMenuLayout::CENTERED, 7, false},
                          {ModMenuLayout::BOTTOM, -20, true},
                          {static_cast<ModMenuLayout>(5), 0, false},
                          {ModMenuLayout::BOTTOM, std::numeric_limits<int32_t>::max(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Reset();
        // The credits flag is on, so the extras are hidden below because of the mod and not for
        // want of the flag.
        services.showCredits = true;
        services.mod.isLoaded = true;
        services.mod.firstLevel = "my_first";
        services.mod.menuLayout = c.layout;
        services.mod.menuOffset = c.offset;
        MainMenu& main = Show();
        EXPECT_EQ(main.FirstLevel(), "my_first");
        EXPECT_FALSE(main.CreditsButton().IsVisible());
        EXPECT_FALSE(main.DemoButton().IsVisible());
        if (c.bottom) {
            auto* layout = dynamic_cast<Layouts::CenteredBottom*>(main.Layout());
            ASSERT_NE(layout, nullptr);
            EXPECT_EQ(layout->offset, c.offset);
            EXPECT_EQ(layout->margin, 2);
        } else {
            auto* layout = dynamic_cast<Centered*>(main.Layout());
            ASSERT_NE(layout, nullptr);
            EXPECT_EQ(layout->offset, c.offset);
            EXPECT_EQ(layout->margin, 2);
        }
        log.calls.clear();
        Activate(main.NewGameButton());
        EXPECT_TRUE(log.Has("LoadLevel my_first"));
    }
    // The mod's level is used per menu; the game's own first level must remain what it was.
    EXPECT_EQ(MainMenu::gameFirstLevel, std::string("lab"));
}

TEST_F(MainMenuFixture, TheModEntryNeedsInstalledModsAndARestartingPlatform)
{
    struct Case {
        bool installed, canRestart, shown;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.installed << c.canRestart);
        Reset();
        services.modsInstalled = c.installed;
        services.canRestart = c.canRestart;
        MainMenu& main = Show();
        MainMenuItem* entry = nullptr;
        // Looks through the children whether visible or not: when a condition fails, the entry
        // must be absent from the panel, not merely hidden.
        for (const auto& child : main.Children())
            if (Caption(child.get()) == "ugc_load_mod")
                entry = dynamic_cast<MainMenuItem*>(child.get());
        EXPECT_EQ(entry != nullptr, c.shown);
        // Exit stays last with or without the mod entry.
        EXPECT_EQ(Caption(main.Children().back().get()), "menu_exit");
        if (entry) {
            log.calls.clear();
            Activate(*entry);
            // The restart has to be requested before the exit.
            EXPECT_EQ(log.calls, (std::vector<std::string>{"Restart", "Exit"}));
        }
    }
    log.calls.clear();
    // Uses the menu left by the last case, where the mod entry is present, to show that Exit alone
    // requests no restart.
    Activate(dynamic_cast<MainMenuItem&>(*menu->MainMenuPanel().Children().back()));
    EXPECT_EQ(log.calls, std::vector<std::string>{"Exit"});
}

TEST_F(MainMenuFixture, OptionsThenBackSelectsOptionsAgain)
{
    MainMenu& main = Show();
    // The key is held for two steps, each moving one item: from New Game to Load Game, then to
    // Options. It is released before the action so that later steps do not move on.
    ui.host.input.Navigation = UINavigation::DOWN;
    Step();
    Step();
    ui.host.input.Navigation = UINavigation::NONE;
    ASSERT_EQ(Selected(), "menu_options");
    Activate(dynamic_cast<MainMenuItem&>(*main.SelectedChild()));
    EXPECT_FALSE(menu->IsMainMenu());
    // Back is held for a single step; the two steps after it run without input, so the selection
    // found below is the remembered one.
    ui.host.input.Navigation = UINavigation::BACK;
    Step();
    ui.host.input.Navigation = UINavigation::NONE;
    Step();
    Step();
    EXPECT_TRUE(menu->IsMainMenu());
    EXPECT_EQ(Selected(), "menu_options");
}

namespace {

// Listens for the pause panel's return event as the pause menu's state machine does.
class PauseStates final : public UIStates {
public:
    // AddState may be called in the initialiser because the UIStates base is already built by
    // then. The states own the panel, and the member is a reference to it. The listener captures
    // this, so it must not be raised once the object is gone.
    PauseStates(IUIHost& host, IMenuServices& services)
        : panel(AddState(MenuStates::inGameMenu, std::make_unique<InGameMenu>(*this, host, services)))
    {
        panel.Events().AddListener(InGameMenu::returnEvent, [this](UIControl&, UIEventArgs&) { ++returns; });
    }
    // Selecting the first item on each initialisation puts the selection back on Return whenever
    // the set is shown again.
    void OnInitialize() override
    {
        Navigate(MenuStates::inGameMenu);
        panel.SelectFirst();
    }
    void OnNavigateBack(UIContainer*) override {}

    InGameMenu& panel;
    int returns = 0;
};

} // namespace

TEST(InGameMenuPanel, ReturnLeadsTheSaveItemFollowsTheLastCheckpointAndExitAsksForTheMenu)
{
    MenuStyle ui;
    ui.host.context = StylesheetContext::PAUSE_MENU;
    Log log;
    FakeMenuServices services(log, &ui.host);
    services.stylesheet = ui.style.get();
    PauseStates states(ui.host, services);
    InGameMenu& panel = states.panel;

    // One label and five items; the label is checked by type, and the loop below therefore starts
    // at 1.
    ASSERT_EQ(panel.Children().size(), 6u);
    EXPECT_NE(dynamic_cast<Controls::MenuLabel*>(panel.Children()[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<Controls::MenuLabel&>(*panel.Children()[0]).CaptionID().token, "menu_pause_label");
    std::vector<std::string> items;
    for (size_t i = 1; i < panel.Children().size(); ++i)
        items.push_back(Caption(panel.Children()[i].get()));
    EXPECT_EQ(items, (std::vector<std::string>{"menu_pause_return", "menu_pause_save_last_checkpoint",
                                               "menu_pause_load_game", "menu_pause_options",
                                               "menu_pause_exit_to_menu"}));

    // The same states are shown twice. The second Show finalises and initialises them again, which
    // is when the save item must pick up the changed flag: disabled without a last checkpoint,
    // enabled with one.
    for (const bool last : {false, true}) {
        services.lastCheckpoint = last;
        services.Show(&states);
        EXPECT_EQ(Caption(panel.SelectedChild()), "menu_pause_return");
        EXPECT_EQ(panel.SaveButton().IsDisabled(), !last);
    }

    // The selected item is Return; its action raises the event that PauseStates counts, and the
    // panel does not close anything itself.
    dynamic_cast<MainMenuItem&>(*panel.SelectedChild()).PerformAction();
    EXPECT_EQ(states.returns, 1);
    log.calls.clear();
    dynamic_cast<MainMenuItem&>(*panel.Children().back()).PerformAction();
    // The exact log shows that leaving for the menu asks no question.
    EXPECT_EQ(log.calls, std::vector<std::string>{"LoadMenu"});
}
