/*
 * Lists the save slots and writes the last checkpoint into the chosen one. The rows can be used
 * only while no save is running: starting one disables them through ShowWorking, and ReadSaveFiles
 * refills and enables them afterwards. The end of a save is noticed either by the finish
 * subscription, held while the screen is shown, or by the check in Update.
 */
#include "menu/panels/SaveGame.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/SaveFileItem.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::SaveFileItem;
using Saves::SaveStateType;

SaveGame::SaveGame(UIStates& states, IUIHost& manager, IMenuServices& services)
    : MenuPanel(states, manager, "menu_panel"), services(services)
{
    AddChild(std::make_unique<Controls::MenuLabel>(manager, UILocalization::MENU_PAUSE_SAVE_LAST_CHECKPOINT()));
    // The loop index is both the array position and the slot given to the row, which lets
    // ReadSaveFiles match files to rows by index.
    for (int32_t slot = 0; slot < maxItems; ++slot)
        saveItems[static_cast<size_t>(slot)] = &AddChild(std::make_unique<SaveFileItem>(
            manager, [this](UIControl& sender, UIEventArgs&) { SaveGameState(sender); }, SaveStateType::SAVE, slot));
    AddChild(std::make_unique<Controls::MenuLabel>(manager, Engine::LocToken()));
    AddChild(std::make_unique<Controls::MainMenuItem>(manager, UILocalization::MENU_SAVE_BACK(), states.CreateBack()));
    Events().AddListener("navigate", [this](UIControl&, UIEventArgs&) { OnNavigate(); });
    Events().AddListener("navigate_away", [this](UIControl&, UIEventArgs&) { OnNavigateAway(); });
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

SaveGame::~SaveGame()
{
    // A game-mode switch can drop the screens without a "navigate_away".
    OnNavigateAway();
}

void SaveGame::ShowWorking()
{
    isReady = false;
    for (SaveFileItem* row : saveItems) {
        row->SetInitializing();
        row->SetIsDisabled(true);
    }
    SetLayoutDirty();
}

void SaveGame::OnNavigate()
{
    // Zero means no subscription, so a repeated "navigate" does not add a second one.
    if (finishSavingHandler == 0)
        finishSavingHandler = services.SubscribeFinishSaving([this] { OnFinishSaving(); });
    if (services.CanSaveGame()) {
        isReady = true;
        ReadSaveFiles();
    } else {
        ShowWorking();
    }
}

void SaveGame::OnNavigateAway()
{
    // The callback captures this panel, so it must be removed before the panel dies. Clearing the
    // id makes a second call do nothing, as when the destructor follows "navigate_away".
    if (finishSavingHandler != 0)
        services.UnsubscribeFinishSaving(finishSavingHandler);
    finishSavingHandler = 0;
}

void SaveGame::OnFinishSaving()
{
    isReady = true;
    ReadSaveFiles();
}

void SaveGame::ReadSaveFiles()
{
    services.GetSaveFileList(SaveStateType::SAVE, tmpFileNames, maxItems);
    for (size_t i = 0; i < saveItems.size(); ++i) {
        saveItems[i]->SetSave(tmpFileNames[i]);
        saveItems[i]->SetIsDisabled(false);
    }
    SetLayoutDirty();
}

void SaveGame::Update(InputState& input)
{
    MenuPanel::Update(input);
    // Brings the rows back even if no finish callback arrives. Setting isReady keeps the list from
    // being read again on each update.
    if (!isReady && services.CanSaveGame()) {
        isReady = true;
        ReadSaveFiles();
    }
}

void SaveGame::SaveGameState(UIControl& sender)
{
    auto* row = dynamic_cast<SaveFileItem*>(&sender);
    if (!row)
        return;
    // The question's callback gets only the answer, so the row is remembered here for ModalClosed.
    loadItemSelected = row;
    if (!row->IsEmpty()) {
        services.AskQuestion(services.FormatText(UILocalization::POPUP_SAVE_OVERWRITE(), row->DisplayedCaption()),
                             Popups::ButtonsType::YES_NO,
                             [this](Popups::ModalPopupResult result) { ModalClosed(result); });
        return;
    }
    TrySaveGame(row->Number());
}

void SaveGame::ModalClosed(Popups::ModalPopupResult result)
{
    if (result == Popups::ModalPopupResult::YES && loadItemSelected)
        TrySaveGame(loadItemSelected->Number());
}

void SaveGame::TrySaveGame(int32_t slot)
{
    if (!services.HasLastCheckpoint()) {
        services.ConsoleError(noCheckpointError);
        return;
    }
    // If the save does not start, the rows stay usable and unchanged.
    if (services.SaveLastCheckpointAsync(SaveStateType::SAVE, slot))
        ShowWorking();
}

} // namespace Zividuz::Menu::Panels
