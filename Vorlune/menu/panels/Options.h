#pragma once
// The options hub: controls, video, audio, gameplay and back. It edits nothing.
#include "menu/controls/MenuPanel.h"

namespace Zividuz::Menu::Panels {

class Options final : public Controls::MenuPanel {
public:
    Options(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager);
};

} // namespace Zividuz::Menu::Panels
