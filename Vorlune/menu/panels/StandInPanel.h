#pragma once
// An empty "menu_panel" screen for a name whose screen is not built yet; Back leaves it.
#include "menu/controls/MenuPanel.h"

namespace Zividuz::Menu::Panels {

class StandInPanel final : public Controls::MenuPanel {
public:
    StandInPanel(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager);
};

} // namespace Zividuz::Menu::Panels
