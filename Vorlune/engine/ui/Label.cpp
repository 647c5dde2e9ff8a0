/*
 * Keeps a caption token with the text resolved from it, has the style measure that text during
 * layout, and draws it over the style's box. New text marks the layout dirty, because the text
 * rectangle depends on it.
 */
#include "engine/ui/Label.h"

#include "engine/ui/Caption.h"
#include "engine/ui/style/StyleDescription.h"

namespace Zividuz::Engine::UI::BasicControls {

Label::Label(IUIHost& manager, LocToken caption) : UIControl(manager)
{
    captionID = std::move(caption);
    displayedCaption = ResolveCaption(manager, captionID);
}

void Label::SetStylesheet(Stylesheet& stylesheet)
{
    SetStyle(LoadStyles(stylesheet));
}

void Label::SetCaptionID(const LocToken& caption)
{
    // An equal token returns early, so text set through SetDisplayedCaption stays on show.
    if (caption == captionID)
        return;
    captionID = caption;
    displayedCaption = ResolveCaption(manager, captionID);
    isLayoutDirty = true;
}

void Label::SetDisplayedCaption(std::string_view text)
{
    displayedCaption.assign(text);
    isLayoutDirty = true;
}

void Label::ReloadLocale(bool refresh)
{
    // Resolved before the base call, which with refresh set lays out at once and measures this
    // text.
    displayedCaption = ResolveCaption(manager, captionID);
    UIControl::ReloadLocale(refresh);
}

void Label::ComputeCustomStyle(const Framework::Rectangle&)
{
    style->ComputeFontStyle(displayedCaption, textRect, clientRect);
}

void Label::OnDraw(Graphics::BatchManager& batches)
{
    if (!style)
        return;
    style->Draw(absoluteRect, absoluteClientRect, batches);
    style->DrawText(displayedCaption, absoluteTextRect, batches);
}

} // namespace Zividuz::Engine::UI::BasicControls
