/*
 * Measures the column of children, then places it by its distance from the bottom edge.
 */
#include "menu/layouts/CenteredBottom.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Menu::Layouts {

using namespace Engine::UI;

LayoutState CenteredBottom::ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children)
{
    // The height must be known first, as the column's start is counted back from the bottom.
    // Client height 600, column 200 and offset -20 give 600 - 200 - 20 - 12 = 368.
    const int64_t height = ColumnHeight(children, margin);
    PlaceColumn(children, static_cast<int64_t>(container.ClientRect().Height) - height + offset - bottomGap, margin);
    return LayoutState::CLEAN;
}

void CenteredBottom::ComputeSelectableRelations(const std::vector<Selectable*>& selectables)
{
    ComputeTopDownSelectableRelations(first, last, selectables);
}

} // namespace Zividuz::Menu::Layouts
