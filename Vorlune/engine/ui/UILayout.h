#pragma once
// A container's placement strategy: places the visible children (normally by writing their X or
// Y on an axis their style leaves unaligned) and links the selectables for navigation.
#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Engine::UI {

class Selectable;
class UIContainer;
class UIControl;

enum class LayoutState : int32_t {
    CLEAN = 0,
    DIRTY = 1,
};

class UILayout {
public:
    explicit UILayout(UIContainer& container) : container(container) {}
    virtual ~UILayout() = default;
    UILayout(const UILayout&) = delete;
    UILayout& operator=(const UILayout&) = delete;

    // DIRTY asks the container for another pass.
    virtual LayoutState ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children) = 0;
    virtual void ComputeSelectableRelations(const std::vector<Selectable*>& selectables) = 0;

protected:
    UIContainer& container;
};

} // namespace Zividuz::Engine::UI
