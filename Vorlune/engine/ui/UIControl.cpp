/*
 * Gives a control its rectangles, mouse handling, activation and actions. RefreshLayout turns the
 * style into relative, then absolute rectangles and clips them to the parent, so parents must be
 * laid out before children. Update tests the pointer against the clipped rectangle and runs the
 * mouse handlers in a fixed order, sharing Dragging and IsMouseCaptured with the other controls
 * through the input state. Most handlers raise the control's own callback first and then the named
 * event, which climbs to the parents.
 */
#include "engine/ui/UIControl.h"

#include "engine/math/RectangleExtensions.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/style/StyleDescription.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Engine::UI {

UIControl::UIControl(IUIHost& manager) : manager(manager), events(manager, *this) {}

UIControl::~UIControl()
{
    // The input state keeps the pressed control across steps; it must never name a freed one.
    InputState& input = manager.Input();
    if (input.Dragging == this)
        input.Dragging = nullptr;
}

void UIControl::SetX(int32_t value)
{
    if (rect.X != value) {
        rect.X = value;
        isLayoutDirty = true;
    }
}

void UIControl::SetY(int32_t value)
{
    if (rect.Y != value) {
        rect.Y = value;
        isLayoutDirty = true;
    }
}

void UIControl::SetWidth(int32_t value)
{
    if (rect.Width != value) {
        rect.Width = value;
        isLayoutDirty = true;
    }
}

void UIControl::SetHeight(int32_t value)
{
    if (rect.Height != value) {
        rect.Height = value;
        isLayoutDirty = true;
    }
}

// Moves the right edge by changing the width: with X at 10, a right edge of 50 gives a width of
// 40. Set X first, as a later SetX keeps the width and shifts this edge.
void UIControl::SetRight(int32_t value) { SetWidth(value - rect.X); }

void UIControl::SetBottom(int32_t value) { SetHeight(value - rect.Y); }

void UIControl::SetStyle(StyleDescription* value)
{
    if (style != value) {
        style = value;
        isLayoutDirty = true;
    }
}

void UIControl::SetIsVisible(bool value)
{
    if (isVisible == value)
        return;
    isVisible = value;
    if (parentContainer)
        parentContainer->SetLayoutDirty();
}

// Raises the event even when the value is unchanged, and leaves activation and selection as they
// are.
void UIControl::SetIsDisabled(bool value)
{
    isDisabled = value;
    OnDisabledChange.Raise(manager.Input());
}

void UIControl::SetParent(UIContainer* parent)
{
    // The old parent link must still stand here, because SetSelectedChild keeps its record when
    // the child's parent is another container.
    if (parent != parentContainer && parentContainer &&
        static_cast<UIControl*>(parentContainer->SelectedChild()) == this)
        parentContainer->SetSelectedChild(nullptr);
    parentContainer = parent;
}

// Climbs from the given control towards the root; null gives false.
bool UIControl::Holds(const UIControl* control) const
{
    for (const UIControl* c = control; c; c = c->parentContainer)
        if (c == this)
            return true;
    return false;
}

void UIControl::ReloadLocale(bool refresh)
{
    if (refresh)
        RefreshLayout();
    else
        isLayoutDirty = true;
}

void UIControl::ComputeCustomStyle(const Framework::Rectangle&) {}

// Needs a style, which RefreshLayout checks. The area is the parent's client rectangle, or the
// whole picture for a root.
void UIControl::ComputeStyle()
{
    const Framework::Rectangle parentArea =
        parentContainer ? parentContainer->ClientRect()
                        : Framework::Rectangle(0, 0, manager.PixelWidth(), manager.PixelHeight());
    style->rect.ComputeRect(rect, parentArea);
    style->clientRect.ComputeRect(clientRect, rect);
    // Runs once clientRect is known and before the absolute rectangles are built, so a text
    // rectangle set here is carried into absoluteTextRect.
    ComputeCustomStyle(parentArea);
    const Framework::Point origin =
        parentContainer ? parentContainer->AbsoluteClientRect().Location() : Framework::Point(0, 0);
    // With the parent's client area at (100, 50), a rect at (10, 20) lands at (110, 70); a client
    // rectangle at (4, 4) inside it then lands at (114, 74).
    absoluteRect = {rect.X + origin.X, rect.Y + origin.Y, rect.Width, rect.Height};
    absoluteClientRect = {clientRect.X + absoluteRect.X, clientRect.Y + absoluteRect.Y, clientRect.Width,
                          clientRect.Height};
    absoluteTextRect = {textRect.X + absoluteClientRect.X, textRect.Y + absoluteClientRect.Y, textRect.Width,
                        textRect.Height};
    ComputeCustomRectangles();
}

void UIControl::RefreshLayout()
{
    // Without a style the rectangles keep their values and only the visible part is computed
    // again.
    if (style)
        ComputeStyle();
    UpdateDisplayRect();
    isLayoutDirty = false;
}

void UIControl::UpdateLayout()
{
    if (isLayoutDirty)
        RefreshLayout();
}

void UIControl::UpdateDisplayRect()
{
    visibleRect = parentContainer ? RectangleExtensions::GetIntersection(absoluteRect, parentContainer->VisibleRect())
                                  : absoluteRect;
}

void UIControl::Draw()
{
    if (visibleRect.Width != 0 && visibleRect.Height != 0)
        manager.PostponeDraw(*this);
}

void UIControl::Update(InputState& input)
{
    // While one control is being dragged, no other counts as inside.
    const bool isInside = visibleRect.Width != 0 && visibleRect.Height != 0 && input.IsMouseUsed &&
                          input.IsPointerAwake && (!input.Dragging || input.Dragging == this) &&
                          visibleRect.Contains(input.MousePosition);
    if (isInside) {
        HandleMouseEnter(input);
        HandleMouseMove(input);
        HandleMouseDown(input);
        HandleMouseClick(input);
    }
    // Release and exit run even with the pointer elsewhere, so a press that ends outside still
    // finishes and the hover state is dropped.
    HandleMouseUp(input);
    HandleMouseExit(input, isInside);
    // Controls updated later in the step (those below this one) no longer see the mouse.
    if (isInside)
        input.IsMouseCaptured = true;
}

void UIControl::HandleMouseEnter(InputState& input)
{
    if (IsMouseIn || input.IsMouseCaptured)
        return;
    IsMouseIn = true;
    OnMouseEnter.Raise(input);
    events.Raise("mouse_enter", &input, false);
}

void UIControl::HandleMouseMove(InputState& input)
{
    if (!input.IsMouseUpdated || input.IsMouseCaptured)
        return;
    OnMouseMove.Raise(input);
    events.Raise("mouse_move", &input, false);
}

void UIControl::HandleMouseDown(InputState& input)
{
    if (!input.IsMouseClickDown || input.IsMouseCaptured)
        return;
    wasMouseDown = true;
    input.Dragging = this;
    SetActive();
    OnMouseDown.Raise(input);
    events.Raise("mouse_down", &input, false);
}

// Runs before HandleMouseUp, so click handlers come before mouse-up handlers. A disabled control
// still raises the click, but its action is refused.
void UIControl::HandleMouseClick(InputState& input)
{
    if (input.IsMouseClickUp && !input.IsMouseCaptured) {
        OnClick.Raise(input);
        events.Raise("click", &input, false);
        PerformAction();
        SetInactive();
    }
    if (input.IsAltMouseClickUp && !input.IsMouseCaptured) {
        OnAltClick.Raise(input);
        events.Raise("alt_click", &input, false);
        PerformAltAction();
        SetInactive();
    }
}

void UIControl::HandleMouseUp(InputState& input)
{
    if (!wasMouseDown || !input.IsMouseClickUp)
        return;
    wasMouseDown = false;
    OnMouseUp.Raise(input);
    events.Raise("mouse_up", &input, false);
    SetInactive();
}

void UIControl::HandleMouseExit(InputState& input, bool isInside)
{
    // Exit also applies inside the rectangle when a control updated earlier has captured the
    // mouse. This control's own capture is set only after this call.
    if (!IsMouseIn || (isInside && !input.IsMouseCaptured))
        return;
    IsMouseIn = false;
    OnMouseExit.Raise(input);
    events.Raise("mouse_exit", &input, false);
}

void UIControl::SetActive()
{
    if (IsActive)
        return;
    // Set before the handlers run, so a nested SetActive does nothing.
    IsActive = true;
    OnActivate.Raise(manager.Input());
    events.Raise("set_active", nullptr, false);
}

void UIControl::SetInactive()
{
    if (!IsActive)
        return;
    IsActive = false;
    OnDeactivate.Raise(manager.Input());
    events.Raise("set_inactive", nullptr, false);
}

void UIControl::PerformAction()
{
    if (isDisabled)
        return;
    OnAction.Raise(manager.Input());
    // The true flag tells handlers that an action was performed, unlike the plain mouse events.
    events.Raise("action", nullptr, true);
}

void UIControl::PerformAltAction()
{
    if (isDisabled)
        return;
    OnAltAction.Raise(manager.Input());
    events.Raise("alt_action", nullptr, true);
}

} // namespace Zividuz::Engine::UI
