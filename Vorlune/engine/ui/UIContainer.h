#pragma once
// A control that holds other controls: it owns them, routes update, layout, drawing, locale and
// stylesheet changes through them, places them with its layout and keeps at most one selected
// child.
#include "engine/ui/UIControl.h"
#include "engine/ui/UILayout.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Zividuz::Engine::UI {

class Selectable;

class UIContainer : public UIControl {
public:
    static constexpr int maxLayoutPasses = 5;

    explicit UIContainer(IUIHost& manager) : UIControl(manager) {}
    ~UIContainer() override;

    void UpdateDisplayRect() override;
    // Hands the stylesheet to every child; subclasses choose the container's own style.
    void SetStylesheet(Stylesheet& stylesheet) override;
    void ReloadLocale(bool refresh) override;
    // The visible children from the last (drawn on top) to the first, then the container's own
    // mouse handling.
    void Update(InputState& input) override;
    void UpdateLayout() override;
    // Queues the container, then its visible children in order.
    void Draw() override;
    // The box, then a flush, so that the box lies under the children.
    void OnDraw(Graphics::BatchManager& batches) override;
    // Asked before leaving the screen; false keeps it.
    virtual bool OnBeforeNavigateBack() { return true; }
    virtual bool OnBeforeNavigate(std::string_view /*state*/) { return true; }

    template <class T>
    T& AddChild(std::unique_ptr<T> child)
    {
        T& added = *child;
        AddChildControl(std::move(child));
        return added;
    }
    // Gives the child back to the caller; a control it held the mouse with lets go.
    std::unique_ptr<UIControl> RemoveChild(UIControl& child);

    const std::vector<std::unique_ptr<UIControl>>& Children() const { return children; }
    const std::vector<Selectable*>& SelectableChildren() const { return selectableChildren; }
    UILayout* Layout() const { return layout.get(); }
    // A new layout marks the layout dirty; none leaves the children where they are.
    void SetLayout(std::unique_ptr<UILayout> value);
    Selectable* SelectedChild() const { return selectedChild; }
    void SetSelectedChild(Selectable* child);

    bool SelectedInFrame = false;

private:
    void AddChildControl(std::unique_ptr<UIControl> child);

    std::vector<std::unique_ptr<UIControl>> children;
    std::vector<Selectable*> selectableChildren;
    std::unique_ptr<UILayout> layout;
    Selectable* selectedChild = nullptr;
};

} // namespace Zividuz::Engine::UI
