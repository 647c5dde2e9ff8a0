/*
 * Stacks visible controls in a centred column and links the selectable ones for up/down movement.
 * ComputeLayout measures the column first, since its top depends on the total height, and then
 * places the children.
 */
#include "engine/ui/Centered.h"

#include "engine/ui/Selectable.h"
#include "engine/ui/UIContainer.h"

#include <algorithm>

namespace Zividuz::Engine::UI {

void ComputeTopDownSelectableRelations(Selectable*& first, Selectable*& last,
                                       const std::vector<Selectable*>& selectables)
{
    first = nullptr;
    last = nullptr;
    for (Selectable* item : selectables) {
        if (!item->IsVisible())
            continue;
        if (last != nullptr) {
            last->downSide = item;
            item->upSide = last;
        }
        last = item;
        // A single item is its own neighbour both ways, so moving never leaves it.
        last->downSide = first != nullptr ? first : item;
        if (first == nullptr)
            first = item;
        // Repeated for each visible item to keep the ring closed. After A and B, A's down and up
        // are both B, and B's are both A.
        first->upSide = last;
    }
}

namespace {

int32_t ClampColumnY(int64_t y)
{
    // 2^24 is far below the 32-bit limit.
    constexpr int64_t farOffScreen = int64_t{1} << 24;
    return static_cast<int32_t>(std::clamp(y, -farOffScreen, farOffScreen));
}

} // namespace

int64_t ColumnHeight(const std::vector<std::unique_ptr<UIControl>>& children, int32_t margin)
{
    int64_t sum = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->IsVisible())
            continue;
        // Three children of height 10 with margin 5 and the last one hidden give 10 + 5 + 10 + 5 =
        // 30.
        sum += children[i]->Height();
        // The margin follows every visible child but the list's last, even when that one is hidden.
        if (i + 1 < children.size())
            sum += margin;
    }
    return sum;
}

void PlaceColumn(const std::vector<std::unique_ptr<UIControl>>& children, int64_t top, int32_t margin)
{
    int64_t position = 0;
    for (const auto& child : children) {
        if (!child->IsVisible())
            continue;
        child->SetY(ClampColumnY(top + position));
        // Summed from the unclamped position, so clamping one child does not shift the next.
        position += static_cast<int64_t>(child->Height()) + margin;
        child->UpdateLayout();
    }
}

LayoutState Centered::ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children)
{
    const int64_t height = ColumnHeight(children, margin);
    // Client height 400, column 300 and offset 20 give a top of 50 + 20 = 70. A column of 500
    // gives -50 + 20, so it starts above the area.
    PlaceColumn(children, ((static_cast<int64_t>(container.ClientRect().Height) - height) >> 1) + offset, margin);
    return LayoutState::CLEAN;
}

void Centered::ComputeSelectableRelations(const std::vector<Selectable*>& selectables)
{
    ComputeTopDownSelectableRelations(first, last, selectables);
}

} // namespace Zividuz::Engine::UI
