#pragma once
// The base of every menu screen: a container with a named box style that remembers which of
// its items was selected last and selects one by itself whenever none is.
#include "engine/ui/UIContainer.h"

#include <string>

namespace Zividuz::Engine::UI {
class UIStates;
}

namespace Zividuz::Menu::Controls {

class MenuPanel : public Engine::UI::UIContainer {
public:
    MenuPanel(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, std::string styleName);

    void SetStylesheet(Engine::UI::Stylesheet& stylesheet) override;
    void Update(Engine::UI::InputState& input) override;

    Engine::UI::Selectable* LastSelected() const { return lastSelected; }
    const std::string& StyleName() const { return styleName; }

protected:
    Engine::UI::UIStates& states;

private:
    std::string styleName;
    Engine::UI::Selectable* lastSelected = nullptr;
};

} // namespace Zividuz::Menu::Controls
