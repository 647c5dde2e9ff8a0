#pragma once
// Registered under "levelMenu" and never entered: an empty "menu_panel" screen.
#include "menu/controls/MenuPanel.h"

namespace Zividuz::Menu::Panels {

class LevelMenu final : public Controls::MenuPanel {
public:
    LevelMenu(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager);
};

} // namespace Zividuz::Menu::Panels
