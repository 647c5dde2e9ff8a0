/*
 * Stacks visible children in one pass and reports whether a position changed.
 */
#include "menu/layouts/TopDown.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Menu::Layouts {

using namespace Engine::UI;

LayoutState TopDown::ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children)
{
    bool moved = false;
    lastBottom = container.Y() + margin;
    for (const auto& child : children) {
        if (!child->IsVisible())
            continue;
        // Only a child that is out of place is moved and marked dirty, so a settled stack returns
        // CLEAN and the passes end.
        if (child->Y() != lastBottom) {
            child->SetY(lastBottom);
            child->SetLayoutDirty();
            moved = true;
        }
        // With the container at 10, margin 2 and heights 20 and 30, the children land at 12 and
        // 34, and lastBottom ends at 66, one margin past the last child.
        lastBottom = child->Y() + child->Height() + margin;
    }
    return moved ? LayoutState::DIRTY : LayoutState::CLEAN;
}

void TopDown::ComputeSelectableRelations(const std::vector<Selectable*>& selectables)
{
    ComputeTopDownSelectableRelations(first, last, selectables);
}

} // namespace Zividuz::Menu::Layouts
