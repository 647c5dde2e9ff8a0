#pragma once
// The entries of the controls pages and the fixed entries under settings rows: a button with the "menu_item" style set and its sounds.
#include "engine/ui/Button.h"

namespace Zividuz::Menu::Controls {

class MenuItem final : public Engine::UI::BasicControls::Button {
public:
    using Button::Button;
    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
};

} // namespace Zividuz::Menu::Controls
