#pragma once
// A screen's title or an empty spacer line ("menu_label"); it makes no sound.
#include "engine/ui/Label.h"

namespace Zividuz::Menu::Controls {

class MenuLabel final : public Engine::UI::BasicControls::Label {
public:
    using Label::Label;
    Engine::UI::StyleDescription* LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
};

} // namespace Zividuz::Menu::Controls
