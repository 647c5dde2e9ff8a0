#pragma once
// One vertical column of the visible children, centred in the container's client area, with the
// selectables linked into an up/down ring. The menus and the popups use it.
#include "engine/ui/UILayout.h"

namespace Zividuz::Engine::UI {

// Links the visible selectables top-down into a ring (down from the last reaches the first, up
// from the first the last) and reports its two ends; left and right links are left alone.
void ComputeTopDownSelectableRelations(Selectable*& first, Selectable*& last,
                                       const std::vector<Selectable*>& selectables);

// The height of the visible children stacked with `margin` after each but the list's last.
int64_t ColumnHeight(const std::vector<std::unique_ptr<UIControl>>& children, int32_t margin);
// Stacks the visible children from `top` down. The top comes from a mod's offset (any 32-bit
// value) summed in 64 bits; each place is kept within a range that leaves room for the
// rectangles built on it, so a column beyond it only stands off screen.
void PlaceColumn(const std::vector<std::unique_ptr<UIControl>>& children, int64_t top, int32_t margin);

class Centered : public UILayout {
public:
    Centered(UIContainer& container, int32_t margin, int32_t offset)
        : UILayout(container), margin(margin), offset(offset)
    {
    }

    LayoutState ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children) override;
    void ComputeSelectableRelations(const std::vector<Selectable*>& selectables) override;

    Selectable* First() const { return first; }
    Selectable* Last() const { return last; }

    int32_t margin;
    int32_t offset;

private:
    Selectable* first = nullptr;
    Selectable* last = nullptr;
};

} // namespace Zividuz::Engine::UI
