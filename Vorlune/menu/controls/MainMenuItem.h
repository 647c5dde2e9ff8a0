#pragma once
// The entries of the main and pause menus and the options entry page: a button with the "main_menu_item" style set and its sounds.
#include "engine/ui/Button.h"

namespace Zividuz::Menu::Controls {

class MainMenuItem final : public Engine::UI::BasicControls::Button {
public:
    using Button::Button;
    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
};

} // namespace Zividuz::Menu::Controls
