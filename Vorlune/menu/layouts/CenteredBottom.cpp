#include "menu/layouts/CenteredBottom.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Menu::Layouts {

using namespace Engine::UI;

LayoutState CenteredBottom::ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children)
{
    int64_t sum = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->IsVisible())
            continue;
        sum += children[i]->Height();
        if (i + 1 < children.size())
            sum += margin;
    }
    const int64_t start = static_cast<int64_t>(container.ClientRect().Height) - sum + offset - bottomGap;
    int64_t position = 0;
    for (const auto& child : children) {
        if (!child->IsVisible())
            continue;
        child->SetY(ClampColumnY(start + position));
        position += static_cast<int64_t>(child->Height()) + margin;
        child->UpdateLayout();
    }
    return LayoutState::CLEAN;
}

void CenteredBottom::ComputeSelectableRelations(const std::vector<Selectable*>& selectables)
{
    ComputeTopDownSelectableRelations(first, last, selectables);
}

} // namespace Zividuz::Menu::Layouts
