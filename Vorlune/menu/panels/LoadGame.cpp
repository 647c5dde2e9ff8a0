/*
 * Shows the save rows and starts loading the chosen one. Entering the screen either reads the save
 * information at once or disables the rows, and Update then polls until the services allow a read.
 * A click goes from the row to LoadGameState, through a question when a game is running, and ends
 * in TryLoadGame. The rows belong to the panel as children; the members only refer to them.
 */
#include "menu/panels/LoadGame.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/SaveFileItem.h"

#include <span>

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::SaveFileItem;
using Saves::SaveStateType;

namespace {

// The handler gets the clicked row as its sender, so one panel method serves every row.
SaveFileItem& AddRow(LoadGame& panel, IUIHost& manager, SaveStateType type, int32_t number)
{
    return panel.AddChild(std::make_unique<SaveFileItem>(
        manager, [&panel](UIControl& sender, UIEventArgs&) { panel.LoadGameState(sender); }, type, number));
}

} // namespace

// Child order is display order, and the two row references must be bound before the body runs. The
// comma expression adds the checkpoint label first and then yields the row, so the label stands
// above it.
LoadGame::LoadGame(UIStates& states, IUIHost& manager, IMenuServices& services)
    : MenuPanel(states, manager, "menu_panel"),
      services(services),
      quickSaveItem((AddChild(std::make_unique<Controls::MenuLabel>(manager, UILocalization::MENU_LOAD_LAST_CHECKPOINT())),
                     AddRow(*this, manager, SaveStateType::CHECKPOINT, 0))),
      backupSaveItem(AddRow(*this, manager, SaveStateType::BACKUP, 0))
{
    AddChild(std::make_unique<Controls::MenuLabel>(manager, UILocalization::MENU_LOAD_LABEL()));
    // The slot number is both the array index and the number later passed to the load call,
    // running from 0 to 7.
    for (int32_t slot = 0; slot < maxItems; ++slot)
        saveItems[static_cast<size_t>(slot)] = &AddRow(*this, manager, SaveStateType::SAVE, slot);
    AddChild(std::make_unique<Controls::MenuLabel>(manager, Engine::LocToken()));
    AddChild(std::make_unique<Controls::MainMenuItem>(manager, UILocalization::MENU_LOAD_BACK(), states.CreateBack()));
    Events().AddListener("navigate", [this](UIControl&, UIEventArgs&) { OnNavigate(); });
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

template <class F>
void LoadGame::ForEachRow(F f)
{
    f(quickSaveItem);
    f(backupSaveItem);
    for (SaveFileItem* row : saveItems)
        f(*row);
}

// Runs on each "navigate" event, so saves written since the last visit show up.
void LoadGame::OnNavigate()
{
    if (services.CanLoadGame()) {
        isReady = true;
        ReadSaveFiles();
    } else {
        isReady = false;
        ForEachRow([](SaveFileItem& row) {
            row.SetInitializing();
            row.SetIsDisabled(true);
        });
    }
    SetLayoutDirty();
}

void LoadGame::ReadSaveFiles()
{
    // A view of the first buffer element, used for the two kinds that have a single save. The
    // buffer is reused by each query, so a result must be handed to its row before the next call.
    const std::span<Saves::SaveFileInfo> one(tmpFileNames.data(), 1);
    services.GetSaveFileList(SaveStateType::CHECKPOINT, one, 1);
    quickSaveItem.SetSave(tmpFileNames[0]);
    quickSaveItem.SetIsDisabled(false);

    services.GetSaveFileList(SaveStateType::BACKUP, one, 1);
    const bool hasBackup = !tmpFileNames[0].isEmpty;
    if (backupSaveItem.IsVisible() != hasBackup) {
        backupSaveItem.SetIsVisible(hasBackup);
        SetLayoutDirty();
    }
    backupSaveItem.SetIsDisabled(false);
    // A hidden row must not keep the selection, so it passes to the checkpoint row when the backup
    // was selected or remembered.
    if (!hasBackup && (LastSelected() == &backupSaveItem || SelectedChild() == &backupSaveItem)) {
        quickSaveItem.SetIsDisabled(false);
        quickSaveItem.SetIsSelected(true);
    }
    backupSaveItem.SetSave(tmpFileNames[0]);

    services.GetSaveFileList(SaveStateType::SAVE, tmpFileNames, maxItems);
    for (size_t i = 0; i < saveItems.size(); ++i) {
        saveItems[i]->SetSave(tmpFileNames[i]);
        saveItems[i]->SetIsDisabled(false);
    }
    SetLayoutDirty();
}

void LoadGame::Update(InputState& input)
{
    MenuPanel::Update(input);
    // The flag is set with the read, so the files are read once after the wait and not on every
    // update.
    if (!isReady && services.CanLoadGame()) {
        isReady = true;
        ReadSaveFiles();
    }
}

void LoadGame::LoadGameState(UIControl& sender)
{
    auto* row = dynamic_cast<SaveFileItem*>(&sender);
    if (!row)
        return;
    // Remembered for ModalClosed, which receives only the popup's result and not the row.
    loadItemSelected = row;
    if (row->IsEmpty())
        return;
    // Loading would drop the running game, so the player is asked first and the load waits for the
    // answer.
    if (services.IsInGame()) {
        services.AskQuestion(services.FormatText(UILocalization::POPUP_LOAD_ARE_YOU_SURE(), row->DisplayedCaption()),
                             Popups::ButtonsType::YES_NO,
                             [this](Popups::ModalPopupResult result) { ModalClosed(result); });
        return;
    }
    TryLoadGame(*row);
}

void LoadGame::ModalClosed(Popups::ModalPopupResult result)
{
    if (result == Popups::ModalPopupResult::YES && loadItemSelected)
        TryLoadGame(*loadItemSelected);
}

// Both the direct path and the popup path end here, so the empty check covers them both.
void LoadGame::TryLoadGame(SaveFileItem& row)
{
    if (!row.IsEmpty())
        services.LoadFromFileAsync(row.Type(), row.Number());
}

} // namespace Zividuz::Menu::Panels
