/*
 * Drives the front-end menu without a real engine behind it: screens are entered, left and stacked
 * by name, controls take their styles from the current stylesheet context, and a panel picks and
 * remembers its selected item. Fake services and a fake interface host feed the menu, and a
 * fixture's Step moves it on by one update. The tests read the outcome from recorded navigation
 * events, played sounds and the addresses of registered styles. The number of updates matters:
 * Back is ignored in the first one after a hand-over, and a panel selects nothing until its layout
 * is clean.
 */
#include "MenuTestSupport.h"

#include "engine/ui/style/BoxStyle.h"
#include "menu/MenuStates.h"
#include "menu/MenuUI.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/MenuPanel.h"
#include "menu/controls/SubMenuItem.h"
#include "menu/panels/MainMenu.h"

#include <gtest/gtest.h>

using namespace MenuTesting;
using namespace UITesting;
using namespace Zividuz::Menu;
using namespace Zividuz::Menu::Controls;

namespace {

// Listens to three of the screens and writes their arrivals and departures to events as "navigate
// options" and the like, so that a test can compare whole sequences. The members stand in
// dependency order: services takes log and ui.host, and menu takes ui.host and services, so moving
// one up would hand out an object that is not built yet.
struct MenuUIFixture : testing::Test {
    MenuStyle ui;
    Log log;
    FakeMenuServices services{log, &ui.host};
    MenuUI menu{ui.host, services};
    std::vector<std::string> events;

    MenuUIFixture()
    {
        services.stylesheet = ui.style.get();
        // The listeners run long after these loops end, so they capture name and event by value;
        // both point at string literals, which stay valid.
        for (const char* name : {"main_menu", "options", "options_video"})
            for (const char* event : {"navigate", "navigate_away"})
                menu.FindState(name)->Events().AddListener(event, [this, name, event](UIControl&, UIEventArgs&) {
                    events.push_back(std::string(event) + " " + name);
                });
    }
    // Presses navigation for exactly one update and then clears it, so that the next Step() sees
    // no held key.
    void Step(UINavigation navigation = UINavigation::NONE)
    {
        ui.host.input.Navigation = navigation;
        menu.Update(ui.host.input);
        ui.host.input.Navigation = UINavigation::NONE;
    }
};

} // namespace

TEST_F(MenuUIFixture, TheFrontEndRegistersItsThirteenNamesAndStartsOnTheMainMenu)
{
    // Sets each constant beside its literal text, so a changed constant fails here even when the
    // menu and the constant still agree with each other.
    const std::pair<std::string_view, const char*> names[] = {
        {MenuStates::mainMenu, "main_menu"},
        {MenuStates::levelMenu, "levelMenu"},
        {MenuStates::options, "options"},
        {MenuStates::optionsControls, "options_controls"},
        {MenuStates::optionsControlsGeneral, "options_controls_general"},
        {MenuStates::optionsControlsMonsterKb, "options_controls_monster_kb"},
        {MenuStates::optionsControlsHumanKb, "options_controls_human_kb"},
        {MenuStates::optionsControlsMonsterPad, "options_controls_monster_pad"},
        {MenuStates::optionsControlsHumanPad, "options_controls_human_pad"},
        {MenuStates::optionsVideo, "options_video"},
        {MenuStates::optionsAudio, "options_audio"},
        {MenuStates::optionsGameplay, "options_gameplay"},
        {MenuStates::loadGame, "load_game"},
    };
    for (const auto& [name, text] : names) {
        EXPECT_EQ(name, text);
        auto* panel = dynamic_cast<MenuPanel*>(menu.FindState(text));
        ASSERT_NE(panel, nullptr) << text;
        EXPECT_EQ(panel->StyleName(), name == MenuStates::mainMenu ? "main_menu_panel" : "menu_panel") << text;
    }
    // The pause menu's own two.
    EXPECT_EQ(MenuStates::saveGame, "save_game");
    EXPECT_EQ(MenuStates::inGameMenu, "in_game_menu");
    // Both names exist as constants, yet this menu registers no panel under them, and FindState
    // answers null for a name it does not hold.
    EXPECT_EQ(menu.FindState("save_game"), nullptr);
    EXPECT_EQ(menu.FindState("in_game_menu"), nullptr);

    EXPECT_EQ(menu.State(), nullptr) << "idle until handed over";
    EXPECT_FALSE(menu.IsMainMenu());
    services.Show(&menu);
    EXPECT_TRUE(menu.IsMainMenu());
    EXPECT_EQ(menu.State(), &menu.MainMenuPanel());
    // No screen was open before the hand-over, so there is one arrival and no navigate_away.
    EXPECT_EQ(events, std::vector<std::string>{"navigate main_menu"});
}

TEST_F(MenuUIFixture, BackOnTheMainMenuChangesNothingAndTheFirstUpdateIgnoresBack)
{
    services.Show(&menu);
    // Uses up the update that ignores Back; without it the next Back would prove nothing about the
    // empty stack.
    Step();
    Step(UINavigation::BACK);
    EXPECT_TRUE(menu.IsMainMenu());
    EXPECT_TRUE(menu.StateStack().empty());

    // Showing the menu again starts the ignored update afresh, so the first Back leaves options
    // open and the second one returns.
    services.Show(&menu);
    menu.Navigate("options");
    Step(UINavigation::BACK);
    EXPECT_FALSE(menu.IsMainMenu()) << "Back in the first update after the hand-over";
    Step(UINavigation::BACK);
    EXPECT_TRUE(menu.IsMainMenu()) << "and in the second";
}

TEST_F(MenuUIFixture, OptionsThenVideoThenBackTwiceReturnsToTheMainMenu)
{
    services.Show(&menu);
    // Spends the update that ignores Back. Clearing the events afterwards drops the hand-over's
    // own arrival from the sequence compared below.
    Step();
    events.clear();
    menu.Navigate("options");
    EXPECT_FALSE(menu.IsMainMenu());
    menu.Navigate("options_video");
    Step(UINavigation::BACK);
    Step(UINavigation::BACK);
    EXPECT_TRUE(menu.IsMainMenu());
    // Four moves, each written as a departure and then an arrival: two forward, then from video
    // back to options and from options back to the main menu.
    const std::vector<std::string> expected{"navigate_away main_menu", "navigate options",
                                            "navigate_away options",   "navigate options_video",
                                            "navigate_away options_video", "navigate options",
                                            "navigate_away options",   "navigate main_menu"};
    EXPECT_EQ(events, expected);

    // An unknown name, "levelMenu" untouched by any item, and Back on an empty stack: nothing.
    events.clear();
    EXPECT_EQ(menu.Navigate("no_such_screen"), nullptr);
    Step(UINavigation::BACK);
    EXPECT_TRUE(menu.IsMainMenu());
    EXPECT_TRUE(events.empty());
}

// Styles are compared by address: an item must hold the very object that the sheet registers for
// the current context, not one that merely looks the same. For menu_item the names are menu_item,
// menu_item_selected, menu_item_active and menu_item_disabled.
TEST(MenuControls, EachItemTakesItsStyleSetAndSoundsInEitherContext)
{
    MenuStyle ui;
    struct Case {
        const char* prefix;
        std::function<std::unique_ptr<BasicControls::Button>(IUIHost&)> make;
    };
    const Case cases[] = {
        {"main_menu_item", [](IUIHost& h) { return std::make_unique<MainMenuItem>(h, LocToken::EMPTY); }},
        {"menu_item", [](IUIHost& h) { return std::make_unique<MenuItem>(h, LocToken::EMPTY); }},
        {"sub_menu_item", [](IUIHost& h) { return std::make_unique<SubMenuItem>(h, LocToken::EMPTY); }},
    };
    for (const StylesheetContext context : {StylesheetContext::MAIN_MENU, StylesheetContext::PAUSE_MENU}) {
        ui.host.context = context;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.prefix << " in " << static_cast<int>(context));
            const std::string prefix = c.prefix;
            auto item = c.make(ui.host);
            item->SetStylesheet(*ui.style);
            const auto style = [&](const std::string& name) { return &ui.style->GetStyle(name, context); };
            EXPECT_EQ(item->Style(), style(prefix));
            EXPECT_NE(dynamic_cast<Zividuz::Engine::UI::BoxStyle*>(item->Style()), nullptr) << "a registered style, not the default";
            item->SetIsSelected(true);
            EXPECT_EQ(item->Style(), style(prefix + "_selected"));
            item->SetActive();
            EXPECT_EQ(item->Style(), style(prefix + "_active"));
            // Active and selected are undone before disabling, so the disabled style is reached
            // from a resting item.
            item->SetInactive();
            item->SetIsSelected(false);
            item->SetIsDisabled(true);
            EXPECT_EQ(item->Style(), style(prefix + "_disabled"));
            EXPECT_NE(ui.style->GetSoundStyle(prefix + "_sounds", context), nullptr);
        }
        MenuLabel label(ui.host, LocToken::EMPTY);
        label.SetStylesheet(*ui.style);
        EXPECT_EQ(label.Style(), &ui.style->GetStyle("menu_label", context));
        EXPECT_NE(dynamic_cast<Zividuz::Engine::UI::BoxStyle*>(label.Style()), nullptr);
        // A label has a registered box but no sounds, unlike the three items above.
        EXPECT_EQ(ui.style->GetSoundStyle("menu_label_sounds", context), nullptr);
    }
}

TEST(MenuControls, ThePanelBoxesResolveToTheMainOrThePauseLook)
{
    MenuStyle ui;
    struct States final : UIStates {
        void OnInitialize() override {}
        void OnNavigateBack(UIContainer*) override {}
    } states;
    // One style name gives a different box in each context: the panel's background has alpha 204
    // in the main menu and 0, fully transparent, in the pause menu.
    const std::pair<StylesheetContext, uint8_t> cases[] = {{StylesheetContext::MAIN_MENU, 204},
                                                           {StylesheetContext::PAUSE_MENU, 0}};
    for (const auto& [context, alpha] : cases) {
        ui.host.context = context;
        MenuPanel panel(states, ui.host, "menu_panel");
        panel.SetStylesheet(*ui.style);
        auto* box = dynamic_cast<Zividuz::Engine::UI::BoxStyle*>(panel.Style());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->backgroundColor.A, alpha);
        // A freshly styled panel still has its layout to do, which is why the selection tests
        // below need updates before an item is chosen.
        EXPECT_TRUE(panel.IsLayoutDirty());
        MenuPanel main(states, ui.host, "main_menu_panel");
        main.SetStylesheet(*ui.style);
        EXPECT_NE(dynamic_cast<Zividuz::Engine::UI::BoxStyle*>(main.Style()), nullptr);
    }
}

namespace {

// A panel of three items and the select sounds they play.
struct PanelFixture : testing::Test {
    // Declared before states, so it is destroyed after the panels that were built with ui.host.
    MenuStyle ui;
    struct States final : UIStates {
        void OnInitialize() override {}
        void OnNavigateBack(UIContainer*) override {}
    } states;
    // Borrowed from states, which owns the panel; the panel in turn owns the items listed below.
    MenuPanel* panel = nullptr;
    std::vector<MenuItem*> items;

    PanelFixture()
    {
        ui.host.context = StylesheetContext::MAIN_MENU;
        auto made = std::make_unique<MenuPanel>(states, ui.host, "menu_panel");
        // Taken before the move, which leaves made empty.
        panel = made.get();
        states.AddState("panel", std::move(made));
        auto& other = states.AddState("other", std::make_unique<MenuPanel>(states, ui.host, "menu_panel"));
        (void)other;
    }
    // Adds the items first and then sets the stylesheet on the states, the order that the
    // label-only test repeats by hand. Called once on the empty panel, it makes items[i] the child
    // at index i.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i)
            items.push_back(&panel->AddChild(std::make_unique<MenuItem>(ui.host, LocToken::EMPTY)));
        states.SetStylesheet(*ui.style);
    }
    void Step()
    {
        states.Update(ui.host.input);
    }
};

} // namespace

TEST_F(PanelFixture, TheFirstEntrySelectsTheFirstItemOnceItsLayoutIsCleanWithOneSound)
{
    AddItems(3);
    states.Navigate("panel");
    // Updates the panel alone, not through the states, to catch the moment before its layout is
    // clean.
    panel->Update(ui.host.input);
    EXPECT_EQ(panel->SelectedChild(), nullptr) << "the layout is not clean yet";
    Step();
    Step();
    EXPECT_EQ(panel->SelectedChild(), items[0]);
    EXPECT_EQ(panel->LastSelected(), items[0]);
    // The whole list is compared, so a second select sound for the same item would fail.
    EXPECT_EQ(ui.sound.played, std::vector<std::string>{"interface_sounds/menu_select_item"});
}

TEST_F(PanelFixture, ReturningSelectsTheRememberedItemAndADisabledOneIsTriedUntilEnabled)
{
    AddItems(3);
    states.Navigate("panel");
    Step();
    Step();
    // Selecting by hand also moves the panel's memory, so coming back picks the third item over
    // the first.
    items[2]->SetIsSelected(true);
    states.Navigate("other");
    states.NavigateBack();
    Step();
    EXPECT_EQ(panel->SelectedChild(), items[2]) << "not the first";

    states.Navigate("other");
    // Disabled while another screen is open. On return the panel neither selects it nor falls back
    // to items[0]; it keeps the memory and tries again, so enabling the item is enough for the
    // next Step to select it.
    items[2]->SetIsDisabled(true);
    states.NavigateBack();
    Step();
    Step();
    EXPECT_EQ(panel->SelectedChild(), nullptr);
    EXPECT_EQ(panel->LastSelected(), items[2]);
    items[2]->SetIsDisabled(false);
    Step();
    EXPECT_EQ(panel->SelectedChild(), items[2]);
}

TEST_F(PanelFixture, APanelWithoutItemsSelectsAndRemembersNothing)
{
    panel->AddChild(std::make_unique<MenuLabel>(ui.host, LocToken::EMPTY));
    states.SetStylesheet(*ui.style);
    states.Navigate("panel");
    // Two full updates were enough for the first selection above, so three leave time for a wrong
    // one to happen.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(panel->SelectedChild(), nullptr);
    EXPECT_EQ(panel->LastSelected(), nullptr);
    EXPECT_TRUE(ui.sound.played.empty());
}
