/*
 * Connects a button's input events to its style, sounds and caption. State changes end in
 * UpdateStyle, which picks one of four style slots that LoadStyles fills from the stylesheet. The
 * caption is kept both as a token and as resolved text, and drawing and layout use the text.
 */
#include "engine/ui/Button.h"

#include "engine/services/ISoundSystem.h"
#include "engine/ui/Caption.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/style/SoundStyleDescription.h"
#include "engine/ui/style/StyleDescription.h"

namespace Zividuz::Engine::UI::BasicControls {

Button::Button(IUIHost& manager, LocToken caption, UIEventHandler onAction) : Selectable(manager)
{
    if (onAction)
        events.AddListener("action", std::move(onAction));
    captionID = std::move(caption);
    displayedCaption = ResolveCaption(manager, captionID);
    // Unlike the other handlers, this one also marks the layout dirty.
    OnDisabledChange.Add([this](InputState&) {
        UpdateStyle();
        SetLayoutDirty();
    });
    // Hovering selects the button; the exit handler below just refreshes the style and does not
    // deselect.
    OnMouseEnter.Add([this](InputState&) {
        SetIsSelected(true);
        UpdateStyle();
    });
    for (InternalEvent* e : {&OnMouseExit, &OnDeactivate, &OnDeselect})
        e->Add([this](InputState&) { UpdateStyle(); });
    OnActivate.Add([this](InputState&) {
        PlaySound(true);
        UpdateStyle();
    });
    OnSelect.Add([this](InputState&) {
        PlaySound(false);
        UpdateStyle();
    });
}

void Button::PlaySound(bool activate)
{
    // Mutes activation alone: a disabled button still plays its selection sound.
    if (activate && isDisabled)
        return;
    ISoundSystem* sound = manager.SoundSystem();
    if (!sound || !soundStyle)
        return;
    const SoundDescription& description = activate ? soundStyle->onActivate : soundStyle->onSelect;
    if (description)
        sound->PlayOneShot({0.0f, 0.0f}, 1.0f, description);
}

void Button::SetStylesheet(Stylesheet& stylesheet)
{
    // Cleared first so that a slot LoadStyles leaves unset is null instead of pointing into the
    // previous stylesheet.
    regularStyle = selectedStyle = activeStyle = disabledStyle = nullptr;
    soundStyle = nullptr;
    LoadStyles(stylesheet);
    UpdateStyle();
}

void Button::UpdateStyle()
{
    StyleDescription* wanted = isDisabled ? disabledStyle
                               : IsActive ? activeStyle
                               : IsSelected() ? selectedStyle
                                              : regularStyle;
    SetStyle(wanted);
}

void Button::SetCaptionID(const LocToken& caption)
{
    // An unchanged token returns early, so text put in by SetDisplayedCaption survives.
    if (caption == captionID)
        return;
    captionID = caption;
    displayedCaption = ResolveCaption(manager, captionID);
    isLayoutDirty = true;
}

void Button::SetDisplayedCaption(std::string_view text)
{
    displayedCaption.assign(text);
    isLayoutDirty = true;
}

void Button::ReloadLocale(bool refresh)
{
    // Resolved again from the token, which discards text set through SetDisplayedCaption.
    displayedCaption = ResolveCaption(manager, captionID);
    UIControl::ReloadLocale(refresh);
}

void Button::ComputeCustomStyle(const Framework::Rectangle&)
{
    style->ComputeFontStyle(displayedCaption, textRect, clientRect);
}

void Button::OnDraw(Graphics::BatchManager& batches)
{
    // The wanted slot may be null, in which case nothing is drawn.
    if (!style)
        return;
    style->Draw(absoluteRect, absoluteClientRect, batches);
    style->DrawText(displayedCaption, absoluteTextRect, batches);
}

} // namespace Zividuz::Engine::UI::BasicControls
