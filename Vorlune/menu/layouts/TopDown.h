#pragma once
// The visible children stacked from the container's own top edge down, each `margin` below
// the last; another pass is asked for while a child moves. No screen of the game uses it.
#include "engine/ui/UILayout.h"

namespace Zividuz::Menu::Layouts {

class TopDown final : public Engine::UI::UILayout {
public:
    TopDown(Engine::UI::UIContainer& container, int32_t margin) : UILayout(container), margin(margin) {}

    Engine::UI::LayoutState ComputeLayout(const std::vector<std::unique_ptr<Engine::UI::UIControl>>& children) override;
    void ComputeSelectableRelations(const std::vector<Engine::UI::Selectable*>& selectables) override;

    Engine::UI::Selectable* First() const { return first; }
    Engine::UI::Selectable* Last() const { return last; }

    int32_t margin;
    int32_t lastBottom = 0;

private:
    Engine::UI::Selectable* first = nullptr;
    Engine::UI::Selectable* last = nullptr;
};

} // namespace Zividuz::Menu::Layouts
