#pragma once

namespace Oskvell {

// A link of the chain of modal popups: each nested modal is drawn inside its parent, as Dear
// ImGui requires for stacked modals. Neither link owns its target; every popup lives as long
// as the form or window that made it.
class PopupContext {
public:
    virtual ~PopupContext() = default;

    // Makes this popup the current popup of owner, unless it is nested already.
    void Nest(PopupContext& newOwner);
    // Removes this popup from its owner; nothing when it is not nested.
    void Detach();
    // Draws the popup and, inside it, its current popup.
    virtual void Draw() = 0;

    PopupContext* Owner() const { return owner; }
    PopupContext* CurrentPopup() const { return currentPopup; }

protected:
    PopupContext() = default;
    PopupContext(const PopupContext&) = delete;
    PopupContext& operator=(const PopupContext&) = delete;

    // The nested popup, drawn from inside this one's Draw.
    void DrawCurrentPopup()
    {
        if (currentPopup)
            currentPopup->Draw();
    }

private:
    PopupContext* owner = nullptr;
    PopupContext* currentPopup = nullptr;
};

// The top of the chain.
class RootPopupContext final : public PopupContext {
public:
    void Draw() override { DrawCurrentPopup(); }
};

} // namespace Oskvell
