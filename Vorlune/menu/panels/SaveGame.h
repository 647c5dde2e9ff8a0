/*
 * Tracks two independent states beside the rows: whether the slot list is ready for use, and
 * whether the finish callback is registered. OnNavigate registers it and OnNavigateAway, which the
 * destructor also calls, removes it, so the services object must outlive the panel.
 */
#pragma once
// The pause menu's save screen: the eight manual slots, each written with the last checkpoint's
// state; a filled slot is overwritten only after a question.
#include "engine/ui/popups/PopupTypes.h"
#include "menu/controls/MenuPanel.h"
#include "saves/SaveManager.h"

#include <array>
#include <cstdint>

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {
class SaveFileItem;
}

namespace Zividuz::Menu::Panels {

class SaveGame final : public Controls::MenuPanel {
public:
    static constexpr int32_t maxItems = 8;
    static constexpr const char* noCheckpointError =
        "Can't save the game when not in-game or the checkpoint has not been set.";

    SaveGame(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);
    ~SaveGame() override;

    void Update(Engine::UI::InputState& input) override;

    void OnNavigate();
    void OnNavigateAway();
    void SaveGameState(Engine::UI::UIControl& sender);
    void ModalClosed(Engine::UI::Popups::ModalPopupResult result);
    void OnFinishSaving();
    void ReadSaveFiles();
    void TrySaveGame(int32_t slot);

    // The slot must be from 0 to 7; it is not checked.
    Controls::SaveFileItem& SaveRow(int32_t slot) const { return *saveItems[static_cast<size_t>(slot)]; }
    bool IsReady() const { return isReady; }
    bool IsListeningForSaves() const { return finishSavingHandler != 0; }

private:
    void ShowWorking();

    IMenuServices& services;
    // Pointers to child rows that the panel owns, in slot order and filled once by the
    // constructor.
    std::array<Controls::SaveFileItem*, maxItems> saveItems{};
    std::array<Saves::SaveFileInfo, maxItems> tmpFileNames{};
    // The row chosen last; it is not cleared after the save.
    Controls::SaveFileItem* loadItemSelected = nullptr;
    uint64_t finishSavingHandler = 0;
    // False from the start of a save until the list is read again.
    bool isReady = false;
};

} // namespace Zividuz::Menu::Panels
