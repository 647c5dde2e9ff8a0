/*
 * Exercises the load and save panels and the rows they share over the fake services. A test sets
 * the answers (saves, busy, inGame), opens a panel by navigating to it, steps it so that the rows
 * are filled, then performs a row's action and reads the log. Questions and the end of a save are
 * answered by the test itself, through services.question and services.finishSaving. The load panel
 * runs inside a whole MenuUI, the save panel inside a bare set of states, so each fixture has its
 * own Step.
 */
#include "MenuTestSupport.h"

#include "engine/ui/Centered.h"
#include "menu/MenuStates.h"
#include "menu/MenuUI.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/SaveFileItem.h"
#include "menu/panels/LoadGame.h"
#include "menu/panels/SaveGame.h"
#include "menu/panels/StandInPanel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MenuTesting;
using namespace Zividuz::Menu;
using Zividuz::Menu::Controls::SaveFileItem;
using Zividuz::Menu::Panels::LoadGame;
using Zividuz::Menu::Panels::SaveGame;
using Zividuz::Saves::SaveFileInfo;
using Zividuz::Saves::SaveStateType;

namespace {

// 03/07/2024 14:05 in 100-ns ticks since 0001-01-01.
constexpr int64_t march7th = 638'454'171'000'000'000;

// Marks the entry as filled, which a default SaveFileInfo is not; number is the slot counted from
// 0.
SaveFileInfo Save(SaveStateType type, int32_t number, int64_t ticks = march7th)
{
    SaveFileInfo info;
    info.isEmpty = false;
    info.type = type;
    info.number = number;
    info.header.date.ticks = ticks;
    return info;
}

// Buttons give their bare token and labels get the prefix "label ", so a list of captions also
// shows which kind of control stands where. A null pointer or another kind of control gives "?".
std::string Caption(const UIControl* control)
{
    const auto* button = dynamic_cast<const BasicControls::Button*>(control);
    if (button)
        return button->CaptionID().token;
    const auto* label = dynamic_cast<const BasicControls::Label*>(control);
    return label ? "label " + label->CaptionID().token : "?";
}

size_t Count(const Log& log, const std::string& call)
{
    return static_cast<size_t>(std::count(log.calls.begin(), log.calls.end(), call));
}

// Initialising and going back do nothing here, so the tests choose each state with Navigate.
struct TestStates final : UIStates {
    void OnInitialize() override {}
    void OnNavigateBack(UIContainer*) override {}
};

// The services take a reference to the log and a pointer to ui.host, so both are declared before
// them. A derived fixture's menu or states are destroyed first, while all of these still exist.
struct SaveRowFixture : testing::Test {
    MenuStyle ui;
    Log log;
    FakeMenuServices services{log, &ui.host};

    SaveRowFixture()
    {
        services.stylesheet = ui.style.get();
        ui.host.context = StylesheetContext::MAIN_MENU;
    }
};

// Runs the load panel as a state of the real menu, which the services show and initialise.
struct LoadPanelFixture : SaveRowFixture {
    std::unique_ptr<MenuUI> menu;
    // The first call builds and shows the menu; later calls just navigate to the load state again.
    // One step follows, so with an idle save manager the rows are already filled on return, and
    // with a busy one they still show the working caption.
    LoadGame& Open()
    {
        if (!menu) {
            menu = std::make_unique<MenuUI>(ui.host, services);
            services.Show(menu.get());
        }
        menu->Navigate(MenuStates::loadGame);
        auto* panel = dynamic_cast<LoadGame*>(menu->State());
        EXPECT_NE(panel, nullptr);
        Step();
        return *panel;
    }
    void Step() { menu->Update(ui.host.input); }
};

struct SavePanelFixture : SaveRowFixture {
    TestStates states;
    SaveGame* panel = nullptr;
    // Saving needs a running game with a last checkpoint, so both are set for each test. The
    // states own the panel and the raw pointer merely refers to it. The second state exists so
    // that a test can leave the save panel.
    SavePanelFixture()
    {
        services.inGame = true;
        services.lastCheckpoint = true;
        panel = &states.AddState("save_game", std::make_unique<SaveGame>(states, ui.host, services));
        states.AddState("elsewhere", std::make_unique<Panels::StandInPanel>(states, ui.host));
        states.SetStylesheet(*ui.style);
    }
    void Step() { states.Update(ui.host.input); }
};

} // namespace

TEST_F(SaveRowFixture, SaveRowsNameTheirSlotAndShowTheDateOrTheUnknownTime)
{
    struct Case {
        SaveStateType rowType;
        int32_t rowNumber;
        SaveFileInfo info;
        const char* caption;
        const char* date;
    };
    SaveFileInfo empty;
    empty.type = SaveStateType::SAVE;
    // Slots count from 0 and captions from 1, so slot 7 reads savefile_save_8. Ticks 0 and
    // maxTicks are the first and last values that still give a date; one step beyond either end
    // gives the unknown time, while the row keeps its save caption.
    const Case cases[] = {
        {SaveStateType::SAVE, 0, Save(SaveStateType::SAVE, 0), "savefile_save_1", "03/07/2024 14:05"},
        {SaveStateType::SAVE, 7, Save(SaveStateType::SAVE, 7), "savefile_save_8", "03/07/2024 14:05"},
        {SaveStateType::CHECKPOINT, 0, Save(SaveStateType::CHECKPOINT, 0, 0), "savefile_checkpoint", "01/01/0001 00:00"},
        {SaveStateType::QUICK_SAVE, 0, Save(SaveStateType::QUICK_SAVE, 0), "savefile_quicksave", "03/07/2024 14:05"},
        {SaveStateType::BACKUP, 0, Save(SaveStateType::BACKUP, 0, Zividuz::Saves::SaveDate::maxTicks), "savefile_backup",
         "12/31/9999 23:59"},
        {SaveStateType::SAVE, 2, empty, "savefile_empty", "savefile_unknown_time"},
        // An entry of another type is not this row's save.
        {SaveStateType::SAVE, 0, Save(SaveStateType::CHECKPOINT, 0), "savefile_empty", "savefile_unknown_time"},
        // Time stamps outside the years 1 to 9999 are not converted.
        {SaveStateType::SAVE, 1, Save(SaveStateType::SAVE, 1, -1), "savefile_save_2", "savefile_unknown_time"},
        {SaveStateType::SAVE, 1, Save(SaveStateType::SAVE, 1, Zividuz::Saves::SaveDate::maxTicks + 1), "savefile_save_2",
         "savefile_unknown_time"},
        {SaveStateType::SAVE, 1, Save(SaveStateType::SAVE, 1, std::numeric_limits<int64_t>::min()), "savefile_save_2",
         "savefile_unknown_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.date);
        SaveFileItem row(ui.host, {}, c.rowType, c.rowNumber);
        EXPECT_TRUE(row.IsEmpty());
        row.SetSave(c.info);
        EXPECT_EQ(row.CaptionID().token, c.caption);
        EXPECT_EQ(row.Date(), c.date);
        // A row is empty when the entry is empty or of another type. An entry whose time cannot be
        // shown still counts as a save.
        EXPECT_EQ(row.IsEmpty(), c.info.isEmpty || c.info.type != c.rowType);
    }
    SaveFileItem row(ui.host, {}, SaveStateType::SAVE, 3);
    row.SetSave(Save(SaveStateType::SAVE, 3));
    // Initialising overrides the save set just before: the row counts as empty until SetSave is
    // called again, so a filled row cannot be acted on with old data.
    row.SetInitializing();
    EXPECT_EQ(row.CaptionID().token, "savefile_working");
    EXPECT_EQ(row.Date(), "savefile_unknown_time");
    EXPECT_TRUE(row.IsEmpty());
}

TEST_F(SaveRowFixture, TheDateStyleFollowsTheRowsState)
{
    SaveFileItem row(ui.host, {}, SaveStateType::SAVE, 0);
    row.SetStylesheet(*ui.style);
    const auto style = [&](const char* name) -> StyleDescription& {
        return ui.style->GetStyle(name, StylesheetContext::MAIN_MENU);
    };
    EXPECT_EQ(row.DateStyle(), &style("save_item_date"));
    // Disabling changes the date style at once. IsActive is a plain field, so the changes to it
    // below need an explicit UpdateStyle before the style follows. The comparison is by address:
    // the row must hold the stylesheet's own object.
    row.SetIsDisabled(true);
    EXPECT_EQ(row.DateStyle(), &style("save_item_date_disabled"));
    row.SetIsDisabled(false);
    row.IsActive = true;
    row.UpdateStyle();
    EXPECT_EQ(row.DateStyle(), &style("save_item_date_active"));
    row.IsActive = false;
    row.UpdateStyle();
    EXPECT_EQ(row.DateStyle(), &style("save_item_date"));
}

TEST_F(LoadPanelFixture, TheColumnListsCheckpointBackupAndSlotsAndHidesAMissingBackup)
{
    LoadGame& panel = Open();
    std::vector<std::string> children;
    // Children() includes hidden rows, so the missing backup still appears here as the second
    // savefile_empty.
    for (const auto& child : panel.Children())
        children.push_back(Caption(child.get()));
    std::vector<std::string> expected{"label menu_load_last_checkpoint", "savefile_empty", "savefile_empty",
                                      "label menu_load_label"};
    for (int i = 0; i < 8; ++i)
        expected.push_back("savefile_empty");
    expected.insert(expected.end(), {"label ", "menu_load_back"});
    EXPECT_EQ(children, expected);
    auto* layout = dynamic_cast<Centered*>(panel.Layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->margin, 2);
    EXPECT_EQ(layout->offset, 0);

    EXPECT_TRUE(panel.CheckpointRow().IsVisible());
    // An empty checkpoint row stays visible and enabled, unlike the backup row, yet its action
    // loads nothing.
    EXPECT_FALSE(panel.CheckpointRow().IsDisabled());
    EXPECT_FALSE(panel.BackupRow().IsVisible());
    // The column is centred on what is shown: the checkpoint row sits where the backup row
    // would otherwise push it.
    const int32_t withoutBackup = panel.CheckpointRow().Y();
    panel.CheckpointRow().PerformAction();
    EXPECT_FALSE(log.Has("LoadFromFileAsync 0 0"));

    // The list is read again when the panel is entered, so new saves need going back and opening
    // once more. The same panel object is reused, which keeps the earlier reference valid.
    services.saves = {Save(SaveStateType::CHECKPOINT, 0), Save(SaveStateType::BACKUP, 0), Save(SaveStateType::SAVE, 5)};
    menu->NavigateBack();
    Open();
    Step();
    EXPECT_TRUE(panel.BackupRow().IsVisible());
    EXPECT_EQ(panel.CheckpointRow().CaptionID().token, "savefile_checkpoint");
    EXPECT_EQ(panel.CheckpointRow().Date(), "03/07/2024 14:05");
    EXPECT_EQ(panel.BackupRow().CaptionID().token, "savefile_backup");
    EXPECT_EQ(panel.SaveRow(5).CaptionID().token, "savefile_save_6");
    EXPECT_EQ(panel.SaveRow(4).CaptionID().token, "savefile_empty");
    // The backup row makes the centred column taller, so its top and the checkpoint row move up.
    EXPECT_LT(panel.CheckpointRow().Y(), withoutBackup);

    // The main menu loads at once, with the row's type and slot.
    panel.SaveRow(5).PerformAction();
    EXPECT_TRUE(log.Has("LoadFromFileAsync 1 5"));
    panel.SaveRow(4).PerformAction();
    // Slot 4 is empty, so performing its action must not reach the services.
    EXPECT_FALSE(log.Has("LoadFromFileAsync 1 4"));

    // A remembered backup row that goes away hands the selection to the checkpoint row.
    panel.BackupRow().SetIsSelected(true);
    Step();
    menu->NavigateBack();
    services.saves = {Save(SaveStateType::CHECKPOINT, 0)};
    Open();
    Step();
    EXPECT_FALSE(panel.BackupRow().IsVisible());
    EXPECT_EQ(panel.SelectedChild(), &panel.CheckpointRow());
}

TEST_F(LoadPanelFixture, WhileTheSaveManagerIsBusyRowsWorkUntilTheFirstIdleUpdate)
{
    services.saves = {Save(SaveStateType::CHECKPOINT, 0)};
    services.busy = true;
    LoadGame& panel = Open();
    for (SaveFileItem* row : {&panel.CheckpointRow(), &panel.BackupRow(), &panel.SaveRow(0), &panel.SaveRow(7)}) {
        EXPECT_EQ(row->CaptionID().token, "savefile_working");
        EXPECT_TRUE(row->IsDisabled());
    }
    Step();
    // While the manager is busy no list is requested. The first idle step reads it once, and the
    // two further steps below must not read it again, which is why the calls are counted rather
    // than looked up.
    EXPECT_EQ(Count(log, "GetSaveFileList 0"), 0u);
    services.busy = false;
    Step();
    EXPECT_EQ(Count(log, "GetSaveFileList 0"), 1u);
    EXPECT_EQ(panel.CheckpointRow().CaptionID().token, "savefile_checkpoint");
    EXPECT_FALSE(panel.SaveRow(7).IsDisabled());
    Step();
    Step();
    EXPECT_EQ(Count(log, "GetSaveFileList 0"), 1u);
}

TEST_F(LoadPanelFixture, ThePauseMenuAsksBeforeLoadingWithTheRowsCaption)
{
    services.inGame = true;
    services.saves = {Save(SaveStateType::SAVE, 2)};
    LoadGame& panel = Open();
    panel.SaveRow(2).PerformAction();
    // The fake formats a text as token(parameter), so the entry shows that the row's own caption
    // went into the question. The 0 at the end is the number of the button set.
    EXPECT_TRUE(log.Has("AskQuestion popup_load_are_you_sure(savefile_save_3) 0"));
    ASSERT_TRUE(services.question);
    services.question(ModalPopupResult::NO);
    EXPECT_FALSE(log.Has("LoadFromFileAsync 1 2"));
    // The fake keeps one question, so the action is performed again to ask afresh before answering
    // Yes.
    panel.SaveRow(2).PerformAction();
    services.question(ModalPopupResult::YES);
    EXPECT_TRUE(log.Has("LoadFromFileAsync 1 2"));
    // An empty row asks nothing.
    services.question = nullptr;
    panel.SaveRow(3).PerformAction();
    EXPECT_FALSE(services.question);
}

TEST_F(SavePanelFixture, AnEmptySlotSavesAtOnceAndAFilledOneAsksFirst)
{
    services.saves = {Save(SaveStateType::SAVE, 1)};
    states.Navigate("save_game");
    EXPECT_TRUE(panel->IsListeningForSaves());
    // The first step reads the list; until then the rows hold no saves.
    Step();
    EXPECT_EQ(panel->SaveRow(1).CaptionID().token, "savefile_save_2");

    panel->SaveRow(0).PerformAction();
    // Slot 0 is empty, so no question comes first. The accepted save makes the fake busy, and then
    // all rows show the working caption, including filled slot 1 and untouched slot 7.
    EXPECT_TRUE(log.Has("SaveLastCheckpointAsync 1 0"));
    for (int slot : {0, 1, 7}) {
        EXPECT_EQ(panel->SaveRow(slot).CaptionID().token, "savefile_working");
        EXPECT_TRUE(panel->SaveRow(slot).IsDisabled());
    }
    // The rows wait for the end of the save, not for an idle update.
    Step();
    EXPECT_EQ(panel->SaveRow(1).CaptionID().token, "savefile_working");
    // The new save and the idle state are set before the event is raised, because the rows are
    // expected to be refilled by its handler, with no step in between.
    services.saves.push_back(Save(SaveStateType::SAVE, 0));
    services.busy = false;
    services.finishSaving.Invoke();
    EXPECT_EQ(panel->SaveRow(0).CaptionID().token, "savefile_save_1");
    EXPECT_FALSE(panel->SaveRow(0).IsDisabled());

    log.calls.clear();
    panel->SaveRow(1).PerformAction();
    EXPECT_TRUE(log.Has("AskQuestion popup_save_overwrite(savefile_save_2) 0"));
    EXPECT_FALSE(log.Has("SaveLastCheckpointAsync 1 1"));
    services.question(ModalPopupResult::NO);
    EXPECT_FALSE(log.Has("SaveLastCheckpointAsync 1 1"));
    panel->SaveRow(1).PerformAction();
    services.question(ModalPopupResult::YES);
    EXPECT_TRUE(log.Has("SaveLastCheckpointAsync 1 1"));
    // The overwrite left the manager busy; it is cleared here without raising the event, so the
    // panel is left while still waiting for it.
    services.busy = false;

    states.Navigate("elsewhere");
    EXPECT_FALSE(panel->IsListeningForSaves());
    // Leaving must drop the subscription, or the end of a later save would call into a panel that
    // is not shown.
    EXPECT_FALSE(services.finishSaving.HasSubscribers());
}

TEST_F(SavePanelFixture, ARefusedSaveOrAMissingCheckpointChangesNothing)
{
    states.Navigate("save_game");
    Step();
    // A refused save is still noted by the fake but leaves it idle, so the row must return to its
    // empty, enabled state instead of waiting for an end that will not come.
    services.acceptSave = false;
    panel->SaveRow(3).PerformAction();
    EXPECT_TRUE(log.Has("SaveLastCheckpointAsync 1 3"));
    EXPECT_EQ(panel->SaveRow(3).CaptionID().token, "savefile_empty");
    EXPECT_FALSE(panel->SaveRow(3).IsDisabled());

    log.calls.clear();
    services.lastCheckpoint = false;
    panel->SaveRow(4).PerformAction();
    // The whole log is compared: without a checkpoint the panel reports the error and sends no
    // save request.
    EXPECT_EQ(log.calls, (std::vector<std::string>{
                             "ERROR: Can't save the game when not in-game or the checkpoint has not been set."}));
    EXPECT_FALSE(panel->SaveRow(4).IsDisabled());
}

TEST_F(SavePanelFixture, ABusySaveManagerShowsWorkingRowsUntilSavingIsPossible)
{
    services.busy = true;
    states.Navigate("save_game");
    EXPECT_EQ(panel->SaveRow(0).CaptionID().token, "savefile_working");
    Step();
    EXPECT_FALSE(panel->IsReady());
    services.busy = false;
    // Being idle is not enough: the fake's CanSaveGame also needs savingEnabled, so the panel
    // stays unready for this step and fills its rows on the next one.
    services.savingEnabled = false;
    Step();
    EXPECT_FALSE(panel->IsReady());
    services.savingEnabled = true;
    Step();
    EXPECT_TRUE(panel->IsReady());
    EXPECT_EQ(panel->SaveRow(0).CaptionID().token, "savefile_empty");
}
