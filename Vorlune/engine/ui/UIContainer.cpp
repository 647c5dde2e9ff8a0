/*
 * Owns child controls and passes work down to them, with raw pointers beside the owning list for
 * selectable children and the selected one. Layout goes from the outside in: the container's own
 * rectangles first, then the children's, then the placement by the layout object, repeated while
 * that reports DIRTY. Removal has to clear the raw pointers, the neighbour links and the mouse
 * hold as well.
 */
#include "engine/ui/UIContainer.h"

#include "engine/errors/ArgumentException.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/style/StyleDescription.h"
#include "graphics/BatchManager.h"

#include <algorithm>

namespace Zividuz::Engine::UI {

UIContainer::~UIContainer()
{
    // The raw pointers go first, so none is left naming a child while the children are destroyed.
    selectedChild = nullptr;
    selectableChildren.clear();
    children.clear();
}

void UIContainer::AddChildControl(std::unique_ptr<UIControl> child)
{
    if (!child)
        throw ArgumentException("child", "A null control cannot be added to a container.");
    if (child->Parent())
        throw ArgumentException("child", "The control already belongs to a container.");
    UIControl& added = *child;
    children.push_back(std::move(child));
    added.SetParent(this);
    if (auto* selectable = dynamic_cast<Selectable*>(&added))
        selectableChildren.push_back(selectable);
    isLayoutDirty = true;
}

std::unique_ptr<UIControl> UIContainer::RemoveChild(UIControl& child)
{
    const auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children.end())
        return nullptr;
    std::unique_ptr<UIControl> removed = std::move(*it);
    children.erase(it);
    // Detaching also deselects the child, which can run handlers; by then it is no longer in
    // children.
    child.SetParent(nullptr);
    if (auto* selectable = dynamic_cast<Selectable*>(&child)) {
        std::erase(selectableChildren, selectable);
        // Until the layout links the rest again, no neighbour leads to the removed control.
        for (Selectable* other : selectableChildren)
            for (Selectable** link : {&other->leftSide, &other->upSide, &other->rightSide, &other->downSide})
                if (*link == selectable)
                    *link = nullptr;
    }
    InputState& input = manager.Input();
    // Holds climbs from the dragged control through parent links, so it also finds one deep inside
    // the removed child, whose inner links are still intact.
    if (child.Holds(input.Dragging))
        input.Dragging = nullptr;
    isLayoutDirty = true;
    return removed;
}

void UIContainer::SetLayout(std::unique_ptr<UILayout> value)
{
    if (!value) {
        layout.reset();
        return;
    }
    layout = std::move(value);
    isLayoutDirty = true;
}

// Replacing A by B: A's SetIsSelected(false) calls back here with null, which empties the record,
// and then B is stored. If B's own SetIsSelected began the change, the last call returns at once.
void UIContainer::SetSelectedChild(Selectable* child)
{
    if (child == selectedChild)
        return;
    SelectedInFrame = true;
    // Deselecting clears the record through the child's parent link.
    if (selectedChild)
        selectedChild->SetIsSelected(false);
    if (selectedChild && selectedChild->Parent() != this)
        return;
    selectedChild = child;
    if (child)
        child->SetIsSelected(true);
}

void UIContainer::UpdateDisplayRect()
{
    // The container's visible part comes first because the children clip theirs against it.
    UIControl::UpdateDisplayRect();
    for (const auto& child : children)
        if (child->IsVisible())
            child->UpdateDisplayRect();
}

void UIContainer::SetStylesheet(Stylesheet& stylesheet)
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetStylesheet(stylesheet);
}

void UIContainer::ReloadLocale(bool refresh)
{
    if (refresh) {
        UpdateLayout();
        RefreshLayout();
    } else {
        isLayoutDirty = true;
    }
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->ReloadLocale(refresh);
}

void UIContainer::Update(InputState& input)
{
    // Cleared before the children run, so a selection made by one of them blocks directional moves
    // by those updated after it.
    SelectedInFrame = false;
    // By index: handlers may add or remove children meanwhile.
    for (size_t i = children.size(); i-- > 0;)
        if (i < children.size() && children[i]->IsVisible())
            children[i]->Update(input);
    UIControl::Update(input);
}

void UIContainer::UpdateLayout()
{
    if (!isLayoutDirty)
        return;
    // The children's rectangles are computed from this container's client area, so it must be
    // current before the first pass.
    RefreshLayout();
    bool again = false;
    for (int pass = 0; pass < maxLayoutPasses; ++pass) {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i]->IsVisible()) {
                // Marked dirty by force, since a clean child would skip its update and keep
                // rectangles from before the last placement. If ComputeLayout reports DIRTY twice
                // and then not, three passes run.
                children[i]->SetLayoutDirty();
                children[i]->UpdateLayout();
            }
        again = false;
        if (layout) {
            again = layout->ComputeLayout(children) == LayoutState::DIRTY;
            layout->ComputeSelectableRelations(selectableChildren);
        }
        if (!again)
            break;
    }
    // Still asking after the last pass: the passes run again at the next update.
    isLayoutDirty = again;
}

void UIContainer::Draw()
{
    UIControl::Draw();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->IsVisible())
            children[i]->Draw();
}

void UIContainer::OnDraw(Graphics::BatchManager& batches)
{
    if (style)
        style->Draw(absoluteRect, absoluteClientRect, batches);
    batches.ForceFlush();
}

} // namespace Zividuz::Engine::UI
