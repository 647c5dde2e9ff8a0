#pragma once
// One vertical column of the visible children that ends 12 pixels above the bottom of the
// container's client area (a mod's menu may ask for it), raised further by a negative offset.
#include "engine/ui/UILayout.h"

namespace Zividuz::Menu::Layouts {

class CenteredBottom final : public Engine::UI::UILayout {
public:
    static constexpr int32_t bottomGap = 12;

    CenteredBottom(Engine::UI::UIContainer& container, int32_t margin, int32_t offset)
        : UILayout(container), margin(margin), offset(offset)
    {
    }

    Engine::UI::LayoutState ComputeLayout(const std::vector<std::unique_ptr<Engine::UI::UIControl>>& children) override;
    void ComputeSelectableRelations(const std::vector<Engine::UI::Selectable*>& selectables) override;

    Engine::UI::Selectable* First() const { return first; }
    Engine::UI::Selectable* Last() const { return last; }

    int32_t margin;
    int32_t offset;

private:
    Engine::UI::Selectable* first = nullptr;
    Engine::UI::Selectable* last = nullptr;
};

} // namespace Zividuz::Menu::Layouts
