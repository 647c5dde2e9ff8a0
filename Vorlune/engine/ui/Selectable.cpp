/*
 * Makes a control selectable by its action and moves the selection along neighbour links. The
 * control's flag and its container's record are kept in step by SetIsSelected and SetSelectedChild
 * calling each other, and the equality tests in both end that recursion.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Engine::UI {

Selectable::Selectable(IUIHost& manager) : UIControl(manager)
{
    OnAction.Add([this](InputState& input) { SelectableOnAction(input); });
}

void Selectable::SelectableOnAction(InputState&)
{
    if (!isDisabled)
        SetIsSelected(true);
}

void Selectable::SetIsSelected(bool value)
{
    if (selected == value || (value && isDisabled))
        return;
    // Set before the handlers and the parent run, so their calls back with the same value return
    // at once.
    selected = value;
    if (value) {
        OnSelect.Raise(manager.Input());
        events.Raise("select", nullptr, false);
    } else {
        SetInactive();
        OnDeselect.Raise(manager.Input());
        events.Raise("deselect", nullptr, false);
    }
    if (parentContainer)
        parentContainer->SetSelectedChild(value ? this : nullptr);
}

void Selectable::Update(InputState& input)
{
    UIControl::Update(input);
    if (selected) {
        // Press comes before stroke, so a step carrying both activates the control and then
        // performs the action, which needs IsActive.
        if (HasFlag(input.Navigation, UINavigation::ACTION_DOWN))
            SetActive();
        if (IsActive && HasFlag(input.Navigation, UINavigation::ACTION))
            PerformAction();
        if (HasFlag(input.Navigation, UINavigation::ACTION_UP))
            SetInactive();
    }
    DoSelectableUpdate(input);
}

void Selectable::DoSelectableUpdate(InputState& input)
{
    // SelectedInFrame stops a neighbour that was just selected, and is updated later in the same
    // pass, from moving on again with the same key.
    if (!parentContainer || !selected || parentContainer->SelectedInFrame)
        return;
    struct Direction {
        UINavigation bit;
        Selectable* Selectable::*link;
    };
    static constexpr Direction directions[] = {
        {UINavigation::LEFT, &Selectable::leftSide},
        {UINavigation::UP, &Selectable::upSide},
        {UINavigation::RIGHT, &Selectable::rightSide},
        {UINavigation::DOWN, &Selectable::downSide},
    };
    for (const Direction& direction : directions) {
        if (!HasFlag(input.Navigation, direction.bit))
            continue;
        // A chain can only pass each sibling once before it loops; one that loops through
        // disabled controls alone ends there.
        size_t steps = parentContainer->SelectableChildren().size() + 1;
        // With 3 selectable siblings steps starts at 4, which allows at most 3 further links.
        Selectable* next = this->*direction.link;
        while (next && next->IsDisabled() && --steps > 0)
            next = next->*direction.link;
        if (next && !next->IsDisabled())
            next->SetIsSelected(true);
    }
}

} // namespace Zividuz::Engine::UI
