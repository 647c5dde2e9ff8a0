/*
 * Tests the options pages over a real ConfigurationFile kept in a temporary directory. A step on a
 * row changes its field but not the saved value; that difference enables the apply item and makes
 * leaving the page ask first. The fake services keep the callbacks of questions and key prompts,
 * and a test calls them with the answer it wants: apply saves the fields, discard returns them to
 * their saved values. Time is the fake clock moved by Wait, so bursts of steps and arrow
 * highlights are exact. The fixtures build on each other: a test page, then the real pages, then
 * the key binding pages.
 */
#include "MenuTestSupport.h"

#include "engine/configuration/AllConfigFieldValues.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/input/GameInput.h"
#include "engine/input/IGameInputHost.h"
#include "engine/input/IVibrationSweep.h"
#include "engine/errors/EngineException.h"
#include "menu/controls/KeyBindingItem.h"
#include "menu/controls/MenuItem.h"
#include "menu/controls/SettingsItem.h"
#include "engine/ui/Centered.h"
#include "engine/ui/Label.h"
#include "menu/panels/Options.h"
#include "menu/panels/OptionsControls.h"
#include "menu/panels/OptionsPages.h"
#include "menu/panels/OptionsSubmenu.h"
#include "menu/panels/StandInPanel.h"

#include "StorageContext.h"

#include <gtest/gtest.h>

using namespace MenuTesting;
using namespace Zividuz::Menu;
using Zividuz::Menu::Controls::SettingsItem;
using Zividuz::Menu::Panels::OptionsSubmenu;

namespace {

// Gives GameInput a fixed, active window of 640 by 360 with no console open and no gamepad paired,
// so the tests need neither a real window nor a device.
struct NoWindow final : IGameInputHost {
    bool IsConsoleDisplayed() const override { return false; }
    bool IsWindowActive() const override { return true; }
    Framework::Rectangle WindowClientBounds() const override { return {0, 0, 640, 360}; }
    int PixelWidth() const override { return 640; }
    int PixelHeight() const override { return 360; }
    bool IsGamepadPaired(int) override { return false; }
};

// Reports itself as completed from the start and ignores Play, so nothing here has to wait for a
// vibration to end.
struct StillSweep final : IVibrationSweep {
    bool IsCompleted() const override { return true; }
    void Update() override {}
    void Play(int, const VibrationSetting&, float, float, float) override {}
    void DrawDebug(IGraphBatches&, double) const override {}
};

// Both hooks are empty: the screens come from the tests' own AddState calls, and going back does
// nothing beyond what UIStates does itself.
struct TestStates final : UIStates {
    void OnInitialize() override {}
    void OnNavigateBack(UIContainer*) override {}
};

// A page with a volume row that tries its setting, a vibration row, a HUD checkbox and a
// looping language row.
class TestPage final : public OptionsSubmenu {
public:
    TestPage(const AllConfigFieldValues& values, ConfigurationFile& settings, UIStates& states, IUIHost& manager,
             FakeMenuServices& services)
        : OptionsSubmenu(values, settings, states, manager, services)
    {
        // Reaches the GenerateSettingsItems override below. The call has to stand here: from the
        // base constructor a virtual call would not reach this class, and the nullptr initialisers
        // of the row pointers would run afterwards and wipe them.
        GenerateItems();
    }

    // The row pointers are borrowed; the page owns the rows as its children.
    SettingsItem<int32_t>* volume = nullptr;
    SettingsItem<int32_t>* vibration = nullptr;
    SettingsItem<bool>* hud = nullptr;
    SettingsItem<std::string>* language = nullptr;
    // These counters record the page's leave and enter hooks, which tells a finished navigation
    // from one still waiting for an answer.
    int navigatedAway = 0;
    int navigatedInto = 0;

protected:
    void GenerateSettingsItems() override
    {
        const IEngineTime& clock = services;
        // The last two arguments decide, as the tests below show, whether a step announces the
        // field at once and whether the list wraps at its ends. Volume has the first, language the
        // second and vibration neither. The order of these calls is the order of the children,
        // from 0 to 3.
        volume = &AddChild(std::make_unique<SettingsItem<int32_t>>(manager, clock, LocToken::Create("menu_options_audio_sound_volume"),
                                                                   settings.audioSoundVolume, fieldValues.volumeValues,
                                                                   true, false));
        vibration = &AddChild(std::make_unique<SettingsItem<int32_t>>(
            manager, clock, LocToken::Create("menu_options_vibration_xbox"), settings.controllerVibration,
            fieldValues.vibrationValues, false, false));
        hud = &AddChild(std::make_unique<SettingsItem<bool>>(manager, clock,
                                                             LocToken::Create("menu_options_gameplay_hud_enabled"),
                                                             settings.gameplayIsHudEnabled, fieldValues.checkboxValues,
                                                             false, true));
        language = &AddChild(std::make_unique<SettingsItem<std::string>>(
            manager, clock, LocToken::Create("menu_options_gameplay_language"), settings.language,
            fieldValues.languageValues, false, true));
    }
    void OnNavigateInto() override { ++navigatedInto; }
    void OnNavigateAway() override { ++navigatedAway; }
};

// Members are declared so that whatever is borrowed is built first and destroyed last: the
// directory before the platform, the platform before the settings in its storage, the window and
// settings before the input, and the states with their pages near the end.
struct OptionsFixture : testing::Test {
    TestSupport::TempDir dir;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    std::unique_ptr<ConfigurationFile> settings;
    NoWindow window;
    std::unique_ptr<GameInput> input;
    std::unique_ptr<AllConfigFieldValues> values;
    MenuStyle ui;
    Log log;
    FakeMenuServices services{log, &ui.host};
    TestStates states;
    TestPage* page = nullptr;

    OptionsFixture()
    {
        PlatformAPI::DesktopOptions options;
        // Puts the storage inside the temporary directory, so the settings file a test writes
        // stays there.
        options.dataRoot = dir.Path();
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
        settings = std::make_unique<ConfigurationFile>(platform->Storage(), SettingsDefaults{});
        input = std::make_unique<GameInput>(window, *settings, std::make_unique<StillSweep>());
        const std::vector<std::string> codes{"EN", "FR", "PL"};
        // No display modes are listed here; the test on stored sizes builds its own values with
        // two of them.
        values = std::make_unique<AllConfigFieldValues>(std::vector<Framework::DisplayMode>{}, codes, *input);
        states.AddState("elsewhere", std::make_unique<Panels::StandInPanel>(states, ui.host));
        page = &states.AddState("page", std::make_unique<TestPage>(*values, *settings, states, ui.host, services));
        states.SetStylesheet(*ui.style);
        // Another screen is entered first, so that page has one to go back to. The Step that
        // follows gives page the update in which it selects its Back item.
        states.Navigate("elsewhere");
        states.Navigate("page");
        Step();
    }
    void Step(UINavigation navigation = UINavigation::NONE)
    {
        ui.host.input.Navigation = navigation;
        states.Update(ui.host.input);
        ui.host.input.Navigation = UINavigation::NONE;
    }
    // Moves the clock without an update, which lets a test put an exact gap between two steps.
    void Wait(double seconds) { services.time += seconds; }
    bool ApplyEnabled() const { return !page->ApplyItem()->IsDisabled(); }
    bool SettingsFileExists() { return platform->Storage().StorageItemExists(PlatformAPI::StorageCategory::CONFIG, "settings"); }
    // Returns the address of the sheet's own style object, so the arrow checks compare identity
    // and not looks.
    StyleDescription* Style(const char* name) { return &ui.style->GetStyle(name, StylesheetContext::MAIN_MENU); }
};

} // namespace

TEST_F(OptionsFixture, EnteringSelectsBackAndApplyFollowsTheUnappliedFlag)
{
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(page->SelectedChild(), page->BackItem());
    EXPECT_EQ(page->navigatedInto, 1);
    // The rows, then apply, restore and back.
    ASSERT_EQ(page->Children().size(), 7u);
    EXPECT_EQ(page->Children()[4].get(), page->ApplyItem());
    EXPECT_EQ(page->Children()[6].get(), page->BackItem());
    // Generating a second time must not add a second set: four rows and three fixed items stay
    // seven.
    page->GenerateItems();
    EXPECT_EQ(page->Children().size(), 7u);

    EXPECT_TRUE(page->volume->Decrement());
    EXPECT_EQ(settings->audioSoundVolume.Value(), 99);
    EXPECT_TRUE(ApplyEnabled());
    Wait(0.5);
    // Back at the saved 100 the page counts as unchanged. The flag follows the difference between
    // value and saved value, not the fact that a row was touched.
    EXPECT_TRUE(page->volume->Increment());
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(OptionsFixture, RestoreDefaultsResetsThisPagesRowsAndWritesNothing)
{
    // The rows already hold their defaults, so restoring them leaves nothing to apply.
    page->OnRestoreDefaults();
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(settings->IsUnsaved());

    // Saves values that differ from the defaults, so that restoring has something to change and
    // the saved side can be told apart.
    settings->audioSoundVolume.SetValue(40);
    settings->gameplayIsHudEnabled.SetValue(false);
    settings->Apply();
    settings->audioMusicVolume.SetValue(30); // not a row of this page
    settings->Apply();
    int changes = 0;
    page->Events().AddListener("setting_change", [&](UIControl&, UIEventArgs&) { ++changes; });
    page->OnRestoreDefaults();
    // Restoring changes the values in memory only: the volume reads 100 while 40 stays saved,
    // which is why apply becomes enabled. Music keeps its 30 because it has no row on this page,
    // and no setting_change event is raised.
    EXPECT_EQ(settings->audioSoundVolume.Value(), 100);
    EXPECT_TRUE(settings->gameplayIsHudEnabled.Value());
    EXPECT_EQ(settings->audioMusicVolume.Value(), 30);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(settings->audioSoundVolume.SavedValue(), 40);
}

TEST_F(OptionsFixture, LeavingWithChangesAsksAndApplyOrDiscardThenLeaves)
{
    // Back, answered with apply.
    page->vibration->Decrement();
    // The navigation is held back: NavigateBack returns the page, which is still the current one,
    // and the question is logged. The page is left once the stored callback gets its answer.
    EXPECT_EQ(states.NavigateBack(), page);
    EXPECT_TRUE(log.Has("AskQuestion menu_options_unsaved_changes 2"));
    ASSERT_TRUE(services.question);
    services.question(ModalPopupResult::APPLY);
    EXPECT_EQ(states.State(), states.FindState("elsewhere"));
    EXPECT_EQ(settings->controllerVibration.SavedValue(), 3);
    EXPECT_FALSE(settings->IsUnsaved());
    // Apply has made the new value the saved one and has also written the settings file.
    EXPECT_TRUE(SettingsFileExists());
    EXPECT_EQ(page->navigatedAway, 1);

    // Forward, answered with discard: every unapplied field returns, also one no row shows.
    states.Navigate("page");
    // One unapplied change comes from a row and the next from a field without a row here; discard
    // has to undo both.
    page->volume->Decrement();
    settings->audioMusicVolume.SetValue(12);
    // Emptied so that the check further down proves a new question and cannot pass on the old
    // callback.
    services.question = nullptr;
    EXPECT_EQ(states.Navigate("elsewhere"), page);
    // The wanted screen is remembered while the question is open. The leave hook has not run again
    // yet, so its count is still 1.
    EXPECT_EQ(page->NextState(), "elsewhere");
    EXPECT_EQ(page->navigatedAway, 1);
    ASSERT_TRUE(services.question);
    services.question(ModalPopupResult::DISCARD);
    EXPECT_EQ(states.State(), states.FindState("elsewhere"));
    EXPECT_EQ(settings->audioSoundVolume.Value(), 100);
    EXPECT_EQ(settings->audioMusicVolume.Value(), settings->audioMusicVolume.SavedValue());
    // The row shows the returned value too, without a separate UpdateValue from the test.
    EXPECT_EQ(page->volume->Current().value, 100);
    EXPECT_EQ(page->navigatedAway, 2);
}

TEST_F(OptionsFixture, StepsPlayTheirSoundEvenAtTheEndAndLoopOnlyWhereAsked)
{
    // Volume 100 is its last entry: right plays the sound and moves nothing.
    page->volume->SetIsSelected(true);
    // Lets the selection settle; its sounds are then dropped, so that the list below holds the
    // sound of the step alone.
    Step();
    ui.sound.played.clear();
    EXPECT_FALSE(page->volume->Increment());
    EXPECT_EQ(ui.sound.played, (std::vector<std::string>{"interface_sounds/menu_settings_up"}));
    EXPECT_EQ(page->volume->RightArrowStyle(), Style("settings_item_right_arrow_disabled"));

    // Vibration 0 is its first entry: left shows the disabled arrow and highlights nothing.
    settings->controllerVibration.SetValue(0);
    page->vibration->SetIsSelected(true);
    // The field was set without going through the row, so the row has to read it again before its
    // arrows can match the value 0.
    page->vibration->UpdateValue();
    EXPECT_EQ(page->vibration->LeftArrowStyle(), Style("settings_item_left_arrow_disabled"));
    ui.sound.played.clear();
    Step(UINavigation::LEFT);
    EXPECT_EQ(ui.sound.played, (std::vector<std::string>{"interface_sounds/menu_settings_down"}));
    EXPECT_FALSE(page->vibration->IsLeftArrowActive());
    EXPECT_EQ(settings->controllerVibration.Value(), 0);
    // The row left: both arrows disabled, nothing pressed.
    Step(UINavigation::RIGHT);
    EXPECT_TRUE(page->vibration->IsRightArrowActive());
    // Selecting volume takes the selection away from vibration, and the highlight goes with it
    // although its time has not run out.
    page->volume->SetIsSelected(true);
    EXPECT_FALSE(page->vibration->IsRightArrowActive());
    EXPECT_EQ(page->vibration->LeftArrowStyle(), Style("settings_item_left_arrow_disabled"));
    EXPECT_EQ(page->vibration->RightArrowStyle(), Style("settings_item_right_arrow_disabled"));

    // The language row loops from its last code to its first and back.
    settings->language.SetValue("PL");
    page->language->UpdateValue();
    // The codes are EN, FR and PL, so a step up from PL lands on EN, and the step down from EN
    // returns to PL.
    EXPECT_TRUE(page->language->Increment());
    EXPECT_EQ(settings->language.Value(), "EN");
    Wait(1);
    EXPECT_TRUE(page->language->Decrement());
    EXPECT_EQ(settings->language.Value(), "PL");

    // A checkbox ignores left and right and toggles on its action.
    page->hud->SetIsSelected(true);
    Step(UINavigation::LEFT);
    Step(UINavigation::RIGHT);
    EXPECT_TRUE(settings->gameplayIsHudEnabled.Value());
    // The action moves between the two checkbox values, and the row's text follows the new one.
    page->hud->PerformAction();
    EXPECT_FALSE(settings->gameplayIsHudEnabled.Value());
    EXPECT_EQ(page->hud->CurrentText(), "menu_options_disabled");
    page->hud->PerformAction();
    EXPECT_TRUE(settings->gameplayIsHudEnabled.Value());
}

TEST_F(OptionsFixture, QuickStepsGrowToFiveAfterTenAndAPauseStartsAgain)
{
    settings->audioSoundVolume.SetValue(0);
    settings->Apply();
    page->volume->UpdateValue();
    // A second without steps ends any earlier burst, so the count of quick steps starts from
    // nothing.
    Wait(1);
    std::vector<int32_t> moves;
    // The steps are 0.1 seconds apart, which keeps them in one burst. Steps 1 to 10 move by 1 and
    // reach 10, steps 11 to 28 move by 5 and add 90, and steps 29 and 30 find the volume at 100
    // and move by 0.
    for (int i = 0; i < 30; ++i) {
        const int32_t before = settings->audioSoundVolume.Value();
        page->volume->Increment();
        moves.push_back(settings->audioSoundVolume.Value() - before);
        Wait(0.1);
    }
    std::vector<int32_t> expected(10, 1);
    // 10, then fives up to 100, then nothing more.
    expected.insert(expected.end(), 18, 5);
    expected.insert(expected.end(), 2, 0);
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(settings->audioSoundVolume.Value(), 100);

    // Bursts apart do not add up: eight quick steps, a pause, eight more, all single.
    settings->audioSoundVolume.SetValue(0);
    page->volume->UpdateValue();
    Wait(1);
    moves.clear();
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 8; ++i) {
            const int32_t before = settings->audioSoundVolume.Value();
            page->volume->Increment();
            moves.push_back(settings->audioSoundVolume.Value() - before);
            Wait(0.05);
        }
        // With the 0.05 after the eighth step the gap is 0.25 seconds, long enough to end the
        // burst. If the count ran on, steps 11 to 16 would move by 5 instead of 1.
        Wait(0.2);
    }
    EXPECT_EQ(moves, std::vector<int32_t>(16, 1));
}

TEST_F(OptionsFixture, TheArrowHighlightLastsAFifthOfASecondAndHoverNeedsTheMouse)
{
    // Fifty has entries on both sides, so neither arrow is disabled and the plain, active and
    // hover styles can all show.
    settings->audioSoundVolume.SetValue(50);
    page->volume->SetIsSelected(true);
    page->volume->UpdateValue();
    Step();
    Step(UINavigation::RIGHT);
    EXPECT_TRUE(page->volume->IsRightArrowActive());
    EXPECT_EQ(page->volume->RightArrowStyle(), Style("settings_item_right_arrow_active"));
    Wait(0.15);
    Step();
    EXPECT_TRUE(page->volume->IsRightArrowActive());
    // Now 0.15 + 0.06 = 0.21 seconds have passed since the press, just over the 0.2 that the
    // highlight lasts. The Step lets the row notice it.
    Wait(0.06);
    Step();
    EXPECT_FALSE(page->volume->IsRightArrowActive());
    EXPECT_EQ(page->volume->RightArrowStyle(), Style("settings_item_right_arrow"));

    const Framework::Rectangle left = page->volume->AbsoluteLeftRect();
    ASSERT_GT(left.Width, 0);
    // X + Width - 1 is the last column inside the arrow, and X + Width, used further down, is the
    // first one outside. The pointer is placed inside while IsMouseUsed is still off, and that
    // must not count as hovering.
    ui.host.input.MousePosition = {left.X + left.Width - 1, left.Y};
    page->volume->UpdateArrowStyles();
    EXPECT_EQ(page->volume->LeftArrowStyle(), Style("settings_item_left_arrow"));
    ui.host.input.IsMouseUsed = true;
    page->volume->UpdateArrowStyles();
    EXPECT_EQ(page->volume->LeftArrowStyle(), Style("settings_item_left_arrow_hover"));
    ui.host.input.MousePosition = {left.X + left.Width, left.Y};
    page->volume->UpdateArrowStyles();
    EXPECT_EQ(page->volume->LeftArrowStyle(), Style("settings_item_left_arrow"));
}

TEST_F(OptionsFixture, ATriedSettingIsAnnouncedAtOnceAndAgainOnDiscard)
{
    std::vector<int32_t> heard;
    settings->audioSoundVolume.Subscribe([&](ConfigurationField<int32_t>& field) { heard.push_back(field.Value()); });
    int vibrations = 0;
    settings->controllerVibration.Subscribe([&](ConfigurationField<int32_t>&) { ++vibrations; });
    // Both rows move, but only volume was built to announce its steps, so the listeners hear 99
    // and nothing from vibration.
    page->volume->Decrement();
    page->vibration->Decrement();
    EXPECT_EQ(heard, (std::vector<int32_t>{99}));
    EXPECT_EQ(vibrations, 0);
    // Gives the answer directly, without a navigation that asks first. Discard brings 100 back and
    // announces it, so a listener that followed the tried 99 also hears the way back.
    page->QuestionResultBack(ModalPopupResult::DISCARD);
    EXPECT_EQ(heard, (std::vector<int32_t>{99, 100}));

    // Changed elsewhere (the console): the row shows it at its next layout.
    settings->audioSoundVolume.SetValue(42);
    page->volume->ComputeStyle();
    EXPECT_EQ(page->volume->Current().value, 42);
    EXPECT_EQ(page->volume->CurrentText(), "42");
}

namespace {

// Lists the caption tokens of a panel in child order, with "label " in front of a label so that a
// heading cannot pass for an item. Settings and key binding rows count as buttons. A child that is
// neither button nor label is left out, so positions match the indices of Children() only where
// there is no such child.
std::vector<std::string> Captions(const UIContainer& panel)
{
    std::vector<std::string> names;
    for (const auto& child : panel.Children()) {
        if (const auto* button = dynamic_cast<const BasicControls::Button*>(child.get()))
            names.push_back(button->CaptionID().token);
        else if (const auto* label = dynamic_cast<const BasicControls::Label*>(child.get()))
            names.push_back("label " + label->CaptionID().token);
    }
    return names;
}

// Adds real pages beside the test page. The base constructor has already entered "page", so these
// tests start from there, and the stylesheet is set again because these screens were added after
// the first time.
struct OptionsPagesFixture : OptionsFixture {
    Panels::OptionsAudio* audio = nullptr;
    Panels::OptionsVideo* video = nullptr;
    Panels::OptionsGameplay* gameplay = nullptr;
    OptionsPagesFixture()
    {
        audio = &states.AddState("options_audio", std::make_unique<Panels::OptionsAudio>(*values, *settings, states,
                                                                                         ui.host, services));
        video = &states.AddState("options_video", std::make_unique<Panels::OptionsVideo>(*values, *settings, states,
                                                                                         ui.host, services));
        gameplay = &states.AddState("options_gameplay", std::make_unique<Panels::OptionsGameplay>(
                                                            *values, *settings, states, ui.host, services));
        states.AddState("options", std::make_unique<Panels::Options>(states, ui.host));
        states.SetStylesheet(*ui.style);
    }
};

} // namespace

TEST_F(OptionsPagesFixture, EachPageHoldsItsRowsThenTheThreeFixedItemsOnce)
{
    const std::vector<std::string> fixed{"menu_options_apply", "menu_options_restore_defaults", "menu_options_back"};
    // Takes the rows by value, so each call appends the three fixed captions to its own copy.
    const auto with = [&](std::vector<std::string> rows) {
        rows.insert(rows.end(), fixed.begin(), fixed.end());
        return rows;
    };
    EXPECT_EQ(Captions(*audio), with({"label menu_options_audio_label", "menu_options_audio_sound_volume",
                                      "menu_options_audio_music_volume", "menu_options_audio_decompress_on_load"}));
    EXPECT_EQ(Captions(*video),
              with({"label menu_options_video_label", "menu_options_video_resolution", "menu_options_video_fullscreen",
                    "menu_options_video_fullscreen_hw", "menu_options_video_vsync"}));
    EXPECT_EQ(Captions(*gameplay), with({"label menu_options_gameplay_label", "menu_options_gameplay_hud_enabled",
                                         "menu_options_gameplay_language"}));
    // Five lines and three fixed items make eight, and generating them again must leave it at
    // eight.
    video->GenerateItems();
    EXPECT_EQ(video->Children().size(), 8u);
    for (UIContainer* page : {static_cast<UIContainer*>(audio), static_cast<UIContainer*>(video),
                              static_cast<UIContainer*>(gameplay), states.FindState("options")}) {
        auto* layout = dynamic_cast<Centered*>(page->Layout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->margin, 2);
        EXPECT_EQ(layout->offset, 0);
    }
    EXPECT_EQ(Captions(*states.FindState("options")),
              (std::vector<std::string>{"label menu_options_label", "menu_options_controls", "menu_options_video",
                                        "menu_options_audio", "menu_options_gameplay", "menu_options_back"}));
}

TEST_F(OptionsPagesFixture, TheHubOnlyNavigates)
{
    states.Navigate("options");
    auto& hub = *states.FindState("options");
    // Made after the hub is entered: the fixture's page would ask before leaving with this change
    // and hold the navigation.
    settings->audioSoundVolume.SetValue(3); // an unapplied change made elsewhere
    // Child 0 is the label, so 4 is the gameplay item, after controls, video and audio. A change
    // is still unapplied, yet the hub moves on without a question.
    static_cast<BasicControls::Button&>(*hub.Children()[4]).PerformAction();
    EXPECT_EQ(states.State(), gameplay);
    EXPECT_FALSE(log.Has("AskQuestion menu_options_unsaved_changes 2"));
}

TEST_F(OptionsPagesFixture, FullScreenSwapsTheSizeAndExclusiveRowsAtOnce)
{
    settings->videoFullscreen.SetValue(true);
    states.Navigate("options_video");
    // With full screen on, the size row is disabled and the exclusive row is enabled; switching it
    // off must turn both around.
    EXPECT_TRUE(video->Resolution()->IsDisabled());
    EXPECT_FALSE(video->HardwareFullscreen()->IsDisabled());
    // Child 2 is the full-screen checkbox, after the label and the size row.
    auto& fullscreen = static_cast<BasicControls::Button&>(*video->Children()[2]);
    fullscreen.PerformAction();
    EXPECT_FALSE(settings->videoFullscreen.Value());
    Step();
    EXPECT_FALSE(video->Resolution()->IsDisabled());
    EXPECT_TRUE(video->HardwareFullscreen()->IsDisabled());
}

TEST_F(OptionsPagesFixture, VideoApplyWritesSilentlyThenChangesTheDisplayOnceAndDiscardLeavesItAlone)
{
    // Collects the announcements of all three fields in one number, so zero at the end means that
    // neither the steps nor discard nor apply raised one.
    int announced = 0;
    for (ConfigurationField<bool>* field : {&settings->videoFullscreen, &settings->videoVsync})
        field->Subscribe([&](ConfigurationField<bool>&) { ++announced; });
    settings->videoResolution.Subscribe([&](ConfigurationField<DisplayResolution>&) { ++announced; });
    states.Navigate("options_video");
    // Children 2 and 4 are the full-screen and vsync rows. With the size stepped as well, all
    // three watched rows have been used before the question comes.
    static_cast<BasicControls::Button&>(*video->Children()[2]).PerformAction();
    static_cast<BasicControls::Button&>(*video->Children()[4]).PerformAction();
    video->Resolution()->Decrement();
    states.NavigateBack();
    ASSERT_TRUE(services.question);
    services.question(ModalPopupResult::DISCARD);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(log.Has("SetResolutionFromSettings"));
    EXPECT_TRUE(settings->videoFullscreen.Value());

    // The discarded rows show their fields again at the next draw.
    for (const auto& row : video->Children())
        row->ComputeStyle();
    states.Navigate("options_video");
    static_cast<BasicControls::Button&>(*video->Children()[2]).PerformAction();
    static_cast<BasicControls::Button&>(*video->Children()[4]).PerformAction();
    // Called directly, without a question. Both changed fields are saved while their events are
    // held back, the display is then set once for the two together, and events are no longer
    // suppressed afterwards.
    video->OnApply();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "SetResolutionFromSettings"), 1);
    EXPECT_FALSE(settings->videoFullscreen.SavedValue());
    EXPECT_FALSE(settings->IsUnsaved());
    EXPECT_FALSE(settings->SupressEvents());
}

TEST_F(OptionsPagesFixture, VolumesAreHeardAtEachStepAndStopAtTheirEnds)
{
    std::vector<int32_t> heard;
    settings->audioMusicVolume.Subscribe([&](ConfigurationField<int32_t>& field) { heard.push_back(field.Value()); });
    states.Navigate("options_audio");
    // Child 2 is the music row, after the label and the sound row. It starts at 100, its last
    // entry, so the step up is refused and nothing is heard.
    auto& music = static_cast<SettingsItem<int32_t>&>(*audio->Children()[2]);
    EXPECT_FALSE(music.Increment());
    Wait(1);
    music.Decrement();
    Wait(1);
    music.Decrement();
    EXPECT_EQ(heard, (std::vector<int32_t>{99, 98}));
    // Leaving with the tried 98 asks, and discard brings back the saved 100, which the listener
    // hears as a third value.
    states.NavigateBack();
    services.question(ModalPopupResult::DISCARD);
    EXPECT_EQ(heard, (std::vector<int32_t>{99, 98, 100}));
    // Zero is the other end of the list, where a step down is refused instead of wrapping round to
    // 100.
    settings->audioMusicVolume.SetValue(0);
    music.UpdateValue();
    EXPECT_FALSE(music.Decrement());
    EXPECT_EQ(settings->audioMusicVolume.Value(), 0);
}

TEST_F(OptionsPagesFixture, TheControlsHubListsItsTwelveLinesInOrder)
{
    states.AddState("options_controls", std::make_unique<Panels::OptionsControls>(states, ui.host));
    // The monster and human items appear twice with the same captions, once under the keyboard
    // heading and once under the gamepad heading, so their position alone tells them apart.
    EXPECT_EQ(Captions(*states.FindState("options_controls")),
              (std::vector<std::string>{"label menu_options_controls_label", "menu_options_controls_general", "label ",
                                        "label menu_options_keyboard_mouse_controls", "menu_options_monster_controls",
                                        "menu_options_human_controls", "label ", "label menu_options_gamepad_controls",
                                        "menu_options_monster_controls", "menu_options_human_controls", "label ",
                                        "menu_options_back"}));
    auto* layout = dynamic_cast<Centered*>(states.FindState("options_controls")->Layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->margin, 2);
}

TEST_F(OptionsPagesFixture, TheGeneralPageRumblesAtEachVibrationStepOnlyWhileShown)
{
    auto& general = states.AddState("options_controls_general", std::make_unique<Panels::OptionsControlsGeneral>(
                                                                    *values, *settings, states, ui.host, services));
    states.SetStylesheet(*ui.style);
    EXPECT_EQ(Captions(general),
              (std::vector<std::string>{"label menu_options_controls_general_label", "menu_options_vibration_xbox",
                                        "menu_options_gamepad_smoothing", "menu_options_controls_compatibility",
                                        "menu_options_apply", "menu_options_restore_defaults", "menu_options_back"}));
    // Child 0 is the label and child 2 the smoothing row, which puts vibration at 1 and the brand
    // at 3.
    auto& vibration = static_cast<SettingsItem<int32_t>&>(*general.Children()[1]);
    auto& brand = static_cast<SettingsItem<int32_t>&>(*general.Children()[3]);
    vibration.Decrement(); // not shown yet
    // Leaves nothing unapplied. The fixture's page is still the current one and would otherwise
    // ask before letting the states move to the general page.
    settings->Apply();
    EXPECT_FALSE(log.Has("PlayTestVibration"));
    states.Navigate("options_controls_general");
    ASSERT_EQ(states.State(), &general);
    Wait(1);
    vibration.Decrement();
    Wait(1);
    vibration.Decrement();
    // One rumble for each of the two steps made while the page is shown; the earlier step, made
    // before it was entered, added none.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "PlayTestVibration"), 2);

    // The brand row wraps from the last family to the automatic one.
    settings->controllerVendor.SetValue(4);
    brand.UpdateValue();
    EXPECT_TRUE(brand.Increment());
    EXPECT_EQ(settings->controllerVendor.Value(), -1);
    EXPECT_EQ(brand.CurrentText(), "menu_options_controls_brand_auto");

    // The answer goes to the fixture's page, but both pages work on the same states and settings:
    // the changes are applied and the general page is left, which ends its listening.
    page->QuestionResultBack(ModalPopupResult::APPLY);
    EXPECT_FALSE(static_cast<Panels::OptionsControlsGeneral&>(general).IsListeningForVibration());
    log.calls.clear();
    Wait(1);
    vibration.Decrement();
    EXPECT_FALSE(log.Has("PlayTestVibration"));
}

TEST_F(OptionsPagesFixture, TheVibrationRumbleEndsWithThePageEvenWhenItsScreensAreDropped)
{
    {
        // A second set of screens that lives shorter than the settings. Its page starts listening
        // when it is entered and is destroyed at the closing brace without a navigate_away.
        TestStates dropped;
        dropped.AddState("options_controls_general", std::make_unique<Panels::OptionsControlsGeneral>(
                                                         *values, *settings, dropped, ui.host, services));
        dropped.Navigate("options_controls_general");
        // A game-mode switch: the screens go without the page's leave checks.
    }
    // The field outlives the dropped page, so raising its event would reach a listener left
    // behind. The page therefore has to take itself off the field when it is destroyed.
    settings->controllerVibration.SetValue(1);
    settings->controllerVibration.RaiseEvent();
    EXPECT_FALSE(log.Has("PlayTestVibration"));
    // Clears the unapplied change, which would make the fixture's page hold the navigation that
    // follows.
    settings->Apply();

    auto& general = states.AddState("options_controls_general", std::make_unique<Panels::OptionsControlsGeneral>(
                                                                    *values, *settings, states, ui.host, services));
    states.Navigate("options_controls_general");
    EXPECT_TRUE(general.IsListeningForVibration());
    // Raising the leave event alone is enough to end the listening; the states do not have to
    // move.
    general.Events().Raise("navigate_away", nullptr, false);
    EXPECT_FALSE(general.IsListeningForVibration());
}

TEST_F(OptionsFixture, AStoredSizeTheAdapterLacksShowsTheNextLargerAndChangesOnlyWhenStepped)
{
    const std::vector<std::string> codes{"EN"};
    const std::vector<Framework::DisplayMode> modes{{800, 600, Framework::SurfaceFormat::Color, 60},
                                                    {1280, 720, Framework::SurfaceFormat::Color, 60}};
    // The two modes lie on either side of the stored 1024x768, which is itself not in the list.
    AllConfigFieldValues sizes(modes, codes, *input);
    settings->videoResolution.SetValue({1024, 768});
    settings->Apply();
    auto& row = page->AddChild(std::make_unique<SettingsItem<DisplayResolution>>(
        ui.host, services, LocToken::Create("menu_options_video_resolution"), settings->videoResolution,
        sizes.displayModeValues, false, false));
    row.SetStylesheet(*ui.style);
    EXPECT_EQ(row.CurrentText(), "1280x720");
    // Laying the row out, even repeatedly, must not write the size it shows into the field:
    // 1024x768 stays stored and nothing becomes unapplied until somebody steps.
    row.ComputeStyle();
    row.ComputeStyle();
    EXPECT_EQ(settings->videoResolution.Value(), (DisplayResolution{1024, 768}));
    EXPECT_FALSE(settings->IsUnsaved());
    // The step starts from the 1280x720 on show, so down lands on 800x600, and from here on the
    // field and the row agree.
    EXPECT_TRUE(row.Decrement());
    EXPECT_EQ(settings->videoResolution.Value(), (DisplayResolution{800, 600}));
    EXPECT_EQ(row.CurrentText(), "800x600");
}

namespace {

// Adds three key binding pages. The human page is one class built twice, for the keyboard and for
// the gamepad, and the input type passed to it decides which rows it gets.
struct BindingsFixture : OptionsPagesFixture {
    Panels::OptionsControlsHuman* humanKb = nullptr;
    Panels::OptionsControlsHuman* humanPad = nullptr;
    Panels::OptionsControlsMonster* monsterKb = nullptr;
    BindingsFixture()
    {
        humanKb = &states.AddState("options_controls_human_kb",
                                   std::make_unique<Panels::OptionsControlsHuman>(
                                       *values, *settings, states, ui.host, services, InputType::KEYBOARD_AND_MOUSE));
        humanPad = &states.AddState("options_controls_human_pad",
                                    std::make_unique<Panels::OptionsControlsHuman>(*values, *settings, states, ui.host,
                                                                                   services, InputType::GAMEPAD));
        monsterKb = &states.AddState("options_controls_monster_kb",
                                     std::make_unique<Panels::OptionsControlsMonster>(
                                         *values, *settings, states, ui.host, services, InputType::KEYBOARD_AND_MOUSE));
        states.SetStylesheet(*ui.style);
    }
    // The cast is unchecked, so index has to name a key binding row. Child 0 is the label, and on
    // the gamepad page child 1 is a stick row of another type.
    Controls::KeyBindingItem& Row(UIContainer& page, size_t index)
    {
        return static_cast<Controls::KeyBindingItem&>(*page.Children()[index]);
    }
    // Opens the row's prompt and answers it in the player's place. The stored callback is emptied
    // first, so the assertion proves that this row opened a prompt; if it fails, it ends this
    // helper only and the calling test goes on.
    void Bind(Controls::KeyBindingItem& row, KeyCombinationValue combination,
              Popups::KeyPromptState state = Popups::KeyPromptState::FINISHED)
    {
        services.keyPrompt = nullptr;
        row.PerformAction();
        ASSERT_TRUE(services.keyPrompt);
        services.keyPrompt(state, combination);
    }
};

} // namespace

TEST_F(BindingsFixture, BindingPagesListTheirRowsInOneGroupAndThePadPageItsSticks)
{
    EXPECT_EQ(Captions(*humanKb),
              (std::vector<std::string>{"label menu_options_human_kb_label", "controls_human_walk_left",
                                        "controls_human_walk_right", "controls_human_climb_up",
                                        "controls_human_climb_down", "controls_human_run", "controls_human_interact",
                                        "controls_human_offensive", "controls_human_defensive",
                                        "controls_human_end_impersonation", "menu_options_apply",
                                        "menu_options_restore_defaults", "menu_options_back"}));
    // Matches the nine binding rows listed above; the label and the three fixed items are not part
    // of the group.
    EXPECT_EQ(humanKb->Validator().Count(), 9);
    EXPECT_EQ(monsterKb->Validator().Count(), 7);
    EXPECT_EQ(humanPad->Validator().Count(), 5);
    // A stick is chosen from a list of values and not through a prompt, so its row is a
    // SettingsItem.
    auto* stick = dynamic_cast<SettingsItem<KeyCombinationValue>*>(humanPad->Children()[1].get());
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(stick->IsLooping());
    // The pad's list wraps from the directional pad back to the left stick.
    settings->controlsGamepadHumanMoveClimb.SetValue(KeyCombinationValue(GameKeyCode::DPadMove));
    stick->UpdateValue();
    EXPECT_TRUE(stick->Increment());
    EXPECT_EQ(settings->controlsGamepadHumanMoveClimb.Value(), KeyCombinationValue(GameKeyCode::LeftStickMove));
}

TEST_F(BindingsFixture, ABindingTakenFromAnotherRowSwapsWithinThePageOnly)
{
    states.Navigate("options_controls_human_kb");
    // Counted from the label at 0: the four directions are 1 to 4, run is 5, interact 6, offensive
    // 7 and defensive 8.
    auto& run = Row(*humanKb, 5);
    const KeyCombinationValue shift(GameKeyCode::LeftShift), space(GameKeyCode::Space);
    // The swap below rests on these two defaults, so the test stops here if they differ.
    ASSERT_EQ(settings->controlsKbHumanRun.Value(), shift);
    ASSERT_EQ(settings->controlsKbHumanInteract.Value(), space);

    run.PerformAction();
    EXPECT_TRUE(log.Has("ShowKeyPrompt controls_human_run 3 0"));
    // An interrupted prompt still passes a combination along. It has to be ignored, which leaves
    // nothing to apply.
    services.keyPrompt(Popups::KeyPromptState::INTERRUPTED, space);
    EXPECT_EQ(settings->controlsKbHumanRun.Value(), shift);
    EXPECT_TRUE(humanKb->ApplyItem()->IsDisabled());

    Bind(run, shift); // its own binding: nothing moves
    EXPECT_EQ(settings->controlsKbHumanInteract.Value(), space);

    // Space belongs to interact, so the two trade: run gets Space and interact gets run's old
    // LeftShift, which keeps interact from ending up unbound.
    Bind(run, space);
    EXPECT_EQ(settings->controlsKbHumanRun.Value(), space);
    EXPECT_EQ(settings->controlsKbHumanInteract.Value(), shift);
    EXPECT_EQ(run.CurrentValue(), space);
    EXPECT_FALSE(humanKb->ApplyItem()->IsDisabled());
    // The monster's keyboard page shares keys freely.
    EXPECT_EQ(settings->controlsKbMonsterInteract.Value(), space);

    // Two keys: an equal pair swaps, a pair sharing one key does not.
    const KeyCombinationValue pair(GameKeyCode::LeftShift, GameKeyCode::Space);
    // Gives offensive the pair directly, so that defensive can ask for it next; offensive must
    // then end up with something else.
    settings->controlsKbHumanOffensive.SetValue(pair);
    const KeyCombinationValue offensiveBefore = pair;
    Bind(Row(*humanKb, 8), pair); // defensive takes the offensive's pair
    EXPECT_EQ(settings->controlsKbHumanDefensive.Value(), pair);
    EXPECT_NE(settings->controlsKbHumanOffensive.Value(), offensiveBefore);
    const KeyCombinationValue interactBefore = settings->controlsKbHumanInteract.Value();
    // Walk left gets the same two keys in the other order. Interact holds LeftShift alone and
    // defensive holds LeftShift with Space, and neither moves: a conflict needs the same keys in
    // the same order.
    Bind(Row(*humanKb, 1), KeyCombinationValue(GameKeyCode::Space, GameKeyCode::LeftShift));
    EXPECT_EQ(settings->controlsKbHumanInteract.Value(), interactBefore);
    EXPECT_EQ(settings->controlsKbHumanDefensive.Value(), pair);
}

TEST_F(BindingsFixture, RestoreDefaultsSwapsNothingAndLeavesFieldsWithoutARow)
{
    const KeyCombinationValue space(GameKeyCode::Space);
    // Look and utility have no row on this page, while run has one and is given the key that
    // interact already holds.
    settings->controlsKbHumanLook.SetValue(space);
    settings->controlsKbHumanUtility.SetValue(space);
    settings->controlsKbHumanRun.SetValue(space);
    settings->Apply();
    // Run gets LeftShift back although it shared Space with interact until now. Interact keeps
    // Space, and the two fields without a row are not reset.
    humanKb->OnRestoreDefaults();
    EXPECT_EQ(settings->controlsKbHumanRun.Value(), KeyCombinationValue(GameKeyCode::LeftShift));
    EXPECT_EQ(settings->controlsKbHumanInteract.Value(), space);
    EXPECT_EQ(settings->controlsKbHumanLook.Value(), space);
    EXPECT_EQ(settings->controlsKbHumanUtility.Value(), space);
}

TEST_F(BindingsFixture, AGroupRefusesAnEleventhField)
{
    Controls::KeyBindingConfigValidator group;
    // The same field is added each time and still counts, so ten additions of one field fill the
    // group.
    for (int i = 0; i < Controls::KeyBindingConfigValidator::maxFieldsPerContext; ++i)
        group.AddField(settings->controlsKbHumanRun);
    // The refused addition throws before it counts, so the group stays at ten.
    EXPECT_THROW(group.AddField(settings->controlsKbHumanRun), EngineException);
    EXPECT_EQ(group.Count(), 10);
}
