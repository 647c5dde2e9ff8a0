#pragma once
// An item of a nested list; its looks exist though no screen uses it yet: a button with the "sub_menu_item" style set and its sounds.
#include "engine/ui/Button.h"

namespace Zividuz::Menu::Controls {

class SubMenuItem final : public Engine::UI::BasicControls::Button {
public:
    using Button::Button;
    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
};

} // namespace Zividuz::Menu::Controls
