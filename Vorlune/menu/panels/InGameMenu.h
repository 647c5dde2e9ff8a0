#pragma once
// The pause menu's first screen: return, save the last checkpoint, load, options, exit to the
// menu. Its state machine calls SelectFirst each time it opens and closes itself on
// "return_to_game".
#include "menu/controls/MenuPanel.h"

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {
class MainMenuItem;
}

namespace Zividuz::Menu::Panels {

class InGameMenu final : public Controls::MenuPanel {
public:
    static constexpr int32_t margin = 2;
    static constexpr const char* returnEvent = "return_to_game";

    InGameMenu(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

    // Selects Return; the save item is enabled only with a last checkpoint to write.
    void SelectFirst();
    void Return();
    void Exit();

    Controls::MainMenuItem& SaveButton() const { return *saveButton; }

private:
    IMenuServices& services;
    Controls::MainMenuItem* saveButton = nullptr;
};

} // namespace Zividuz::Menu::Panels
