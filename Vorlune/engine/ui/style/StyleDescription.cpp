/*
 * Turns a style's rules into rectangles from the outside in: box in container, client box in box,
 * text box in client box. The text step depends on the measured text, so the font must be resolved
 * by `ReloadLocale` before it.
 */
#include "engine/ui/style/StyleDescription.h"

#include "engine/localization/Localization.h"
#include "engine/text/GarbageFreeString.h"

#include "SpriteFont.h"

namespace Zividuz::Engine::UI {

void StyleDescription::ReloadLocale(const Localization& localization)
{
    spriteFont = localization.GetFont(font);
}

void StyleDescription::ComputeStyle(Framework::Rectangle& box, Framework::Rectangle& clientBox,
                                    const Framework::Rectangle& container) const
{
    rect.ComputeRect(box, container);
    clientRect.ComputeRect(clientBox, box);
}

void StyleDescription::ComputeFontStyle(std::string_view text, Framework::Rectangle& textBox,
                                        const Framework::Rectangle& clientBox)
{
    const Framework::Vector2 size = spriteFont ? spriteFont->MeasureString(text) : Framework::Vector2();
    textBox = ComputeTextRect(textBox, clientBox, size);
}

void StyleDescription::ComputeFontStyle(const GarbageFreeString& text, Framework::Rectangle& textBox,
                                        const Framework::Rectangle& clientBox)
{
    ComputeFontStyle(static_cast<std::string_view>(text), textBox, clientBox);
}

Framework::Rectangle StyleDescription::ComputeTextRect(Framework::Rectangle textBox, const Framework::Rectangle& clientBox,
                                                       Framework::Vector2 size)
{
    // Works on a scratch copy, because writing the measured size into `textRect` would freeze it
    // for the next text.
    tmpTextRect.CopyFrom(textRect);
    // Only an undefined size is filled in: text measuring 120 by 18 under a rule with a fixed
    // height of 26 gives 120 by 26.
    if (tmpTextRect.width.Unit() == StyleUnit::UNDEFINED)
        tmpTextRect.width = StyleValue::Create(size.X, StyleUnit::PIXELS);
    if (tmpTextRect.height.Unit() == StyleUnit::UNDEFINED)
        tmpTextRect.height = StyleValue::Create(size.Y, StyleUnit::PIXELS);
    tmpTextRect.ComputeRect(textBox, clientBox);
    return textBox;
}

} // namespace Zividuz::Engine::UI
