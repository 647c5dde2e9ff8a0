#pragma once
// The base of every control: its rectangles computed from its style in the pixels of the
// internal picture, mouse hit tests against its visible part, the control events and the named
// events they raise, and the queueing for drawing. A control refers to its manager, parent and
// style without owning them; its container owns it.
#include "engine/objects/CallbackList.h"
#include "engine/ui/UIEventSystem.h"

#include "Rectangle.h"

#include <cstdint>

namespace Zividuz::Graphics {
class BatchManager;
} // namespace Zividuz::Graphics

namespace Zividuz::Engine::UI {

class IUIHost;
class InputState;
class StyleDescription;
class Stylesheet;
class UIContainer;

class UIControl {
public:
    using InternalEvent = CallbackList<InputState&>;

    explicit UIControl(IUIHost& manager);
    virtual ~UIControl();
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;

    virtual void UpdateDisplayRect();
    virtual void SetStylesheet(Stylesheet& stylesheet) = 0;
    // Lays out now when `refresh` is set, else only marks the layout dirty.
    virtual void ReloadLocale(bool refresh);
    // The mouse handling of the control.
    virtual void Update(InputState& input);
    virtual void UpdateLayout();
    // Queues the control for drawing when some of it is visible.
    virtual void Draw();
    virtual void OnDraw(Graphics::BatchManager& batches) = 0;
    virtual void ComputeCustomStyle(const Framework::Rectangle& parentArea);
    virtual void ComputeCustomRectangles() {}

    int32_t X() const { return rect.X; }
    int32_t Y() const { return rect.Y; }
    int32_t Width() const { return rect.Width; }
    int32_t Height() const { return rect.Height; }
    int32_t Right() const { return rect.X + rect.Width; }
    int32_t Bottom() const { return rect.Y + rect.Height; }
    void SetX(int32_t value);
    void SetY(int32_t value);
    void SetWidth(int32_t value);
    void SetHeight(int32_t value);
    void SetRight(int32_t value);
    void SetBottom(int32_t value);

    const Framework::Rectangle& Rect() const { return rect; }
    const Framework::Rectangle& ClientRect() const { return clientRect; }
    const Framework::Rectangle& TextRect() const { return textRect; }
    const Framework::Rectangle& AbsoluteRect() const { return absoluteRect; }
    const Framework::Rectangle& AbsoluteClientRect() const { return absoluteClientRect; }
    const Framework::Rectangle& AbsoluteTextRect() const { return absoluteTextRect; }
    const Framework::Rectangle& VisibleRect() const { return visibleRect; }
    void SetVisibleRect(const Framework::Rectangle& value) { visibleRect = value; }

    StyleDescription* Style() const { return style; }
    void SetStyle(StyleDescription* value);
    bool IsVisible() const { return isVisible; }
    // Marks the parent's layout dirty (its layout skips hidden children), not the control's.
    void SetIsVisible(bool value);
    bool IsDisabled() const { return isDisabled; }
    void SetIsDisabled(bool value);
    bool IsLayoutDirty() const { return isLayoutDirty; }
    void SetLayoutDirty() { isLayoutDirty = true; }

    UIContainer* Parent() const { return parentContainer; }
    // Leaving a container that has this control selected clears that selection first.
    void SetParent(UIContainer* parent);
    UIEventSystem& Events() { return events; }
    IUIHost& Manager() const { return manager; }

    void RefreshLayout();
    void ComputeStyle();

    void HandleMouseMove(InputState& input);
    void HandleMouseEnter(InputState& input);
    void HandleMouseExit(InputState& input, bool isInside);
    void HandleMouseDown(InputState& input);
    void HandleMouseClick(InputState& input);
    void HandleMouseUp(InputState& input);
    void SetActive();
    void SetInactive();
    void PerformAction();
    void PerformAltAction();
    // Stores this control into an empty sender.
    UIControl* GetSender(UIControl*& sender)
    {
        if (!sender)
            sender = this;
        return sender;
    }
    // Whether `control` is this control or lies below it.
    bool Holds(const UIControl* control) const;

    bool IsClipping = false;
    bool IsMouseIn = false;
    bool IsActive = false;

    InternalEvent OnDisabledChange;
    InternalEvent OnMouseMove;
    InternalEvent OnMouseEnter;
    InternalEvent OnMouseExit;
    InternalEvent OnMouseDown;
    InternalEvent OnMouseUp;
    InternalEvent OnClick;
    InternalEvent OnAltClick;
    InternalEvent OnActivate;
    InternalEvent OnDeactivate;
    InternalEvent OnAction;
    InternalEvent OnAltAction;

protected:
    IUIHost& manager;
    UIContainer* parentContainer = nullptr;
    bool isLayoutDirty = true;
    StyleDescription* style = nullptr;
    Framework::Rectangle rect;
    Framework::Rectangle absoluteRect;
    Framework::Rectangle clientRect;
    Framework::Rectangle absoluteClientRect;
    Framework::Rectangle textRect;
    Framework::Rectangle absoluteTextRect;
    Framework::Rectangle visibleRect;
    bool isDisabled = false;
    bool wasMouseDown = false;
    bool isVisible = true;
    UIEventSystem events;
};

} // namespace Zividuz::Engine::UI
