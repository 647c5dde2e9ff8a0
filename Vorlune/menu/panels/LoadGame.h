#pragma once
// The load screen: the checkpoint, the backup (only when one exists) and the eight manual
// slots. While the save manager is busy every row shows "working" and is disabled; the rows are
// read again at the first update after it is idle.
#include "engine/ui/popups/PopupTypes.h"
#include "menu/controls/MenuPanel.h"
#include "saves/SaveManager.h"

#include <array>

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {
class SaveFileItem;
}

namespace Zividuz::Menu::Panels {

class LoadGame final : public Controls::MenuPanel {
public:
    static constexpr int32_t maxItems = 8;

    LoadGame(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

    void Update(Engine::UI::InputState& input) override;

    void OnNavigate();
    void LoadGameState(Engine::UI::UIControl& sender);
    void ModalClosed(Engine::UI::Popups::ModalPopupResult result);
    void ReadSaveFiles();
    void TryLoadGame(Controls::SaveFileItem& row);

    Controls::SaveFileItem& CheckpointRow() const { return quickSaveItem; }
    Controls::SaveFileItem& BackupRow() const { return backupSaveItem; }
    Controls::SaveFileItem& SaveRow(int32_t slot) const { return *saveItems[static_cast<size_t>(slot)]; }
    bool IsReady() const { return isReady; }

private:
    template <class F>
    void ForEachRow(F f);

    IMenuServices& services;
    Controls::SaveFileItem& quickSaveItem;
    Controls::SaveFileItem& backupSaveItem;
    Controls::SaveFileItem* loadItemSelected = nullptr;
    std::array<Controls::SaveFileItem*, maxItems> saveItems{};
    std::array<Saves::SaveFileInfo, maxItems> tmpFileNames{};
    bool isReady = false;
};

} // namespace Zividuz::Menu::Panels
