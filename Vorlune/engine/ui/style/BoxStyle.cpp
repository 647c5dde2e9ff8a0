/*
 * Draws a control's box and text through the batch manager. The box gets the sprite first, then
 * the client box gets the same sprite, then the four-colour rectangle goes over both. A layer
 * whose colours have no alpha is left out, so a new style shows nothing but its text until a
 * colour is set.
 */
#include "engine/ui/style/BoxStyle.h"

#include "engine/text/GarbageFreeString.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"

namespace Zividuz::Engine::UI {

namespace {

void DrawBackground(const Graphics::Sprite& sprite, const Framework::Rectangle& box, Framework::Color color)
{
    sprite.Draw({static_cast<float>(box.X), static_cast<float>(box.Y)}, color,
                {static_cast<float>(box.Width), static_cast<float>(box.Height)});
}

} // namespace

BoxStyle::BoxStyle(const Graphics::Sprite* background) : background(background) {}

void BoxStyle::Draw(const Framework::Rectangle& box, const Framework::Rectangle& clientBox,
                    Graphics::BatchManager& batches)
{
    bool drewSprite = false;
    if (background && backgroundColor.A > 0) {
        DrawBackground(*background, box, backgroundColor);
        drewSprite = true;
    }
    if (background && clientColor.A > 0) {
        DrawBackground(*background, clientBox, clientColor);
        drewSprite = true;
    }
    // Leaving here when no corner has alpha also spares the flush below, which would otherwise
    // split the batches for nothing.
    if (colorA.A == 0 && colorB.A == 0 && colorC.A == 0 && colorD.A == 0)
        return;
    // A see-through rectangle must blend over the sprites, which are queued in another batch.
    if (drewSprite && (colorA.A < 255 || colorB.A < 255 || colorC.A < 255 || colorD.A < 255))
        batches.ForceFlush();
    batches.Pixels().PutRect(box, colorA, colorB, colorC, colorD);
}

void BoxStyle::DrawText(std::string_view text, const Framework::Rectangle& textBox, Graphics::BatchManager& batches)
{
    // The font is null until `ReloadLocale` has run, and until then text is skipped without an
    // error.
    if (spriteFont)
        batches.DrawText(*spriteFont, text, {static_cast<float>(textBox.X), static_cast<float>(textBox.Y)}, textColor);
}

void BoxStyle::DrawText(const GarbageFreeString& text, const Framework::Rectangle& textBox,
                        Graphics::BatchManager& batches)
{
    DrawText(static_cast<std::string_view>(text), textBox, batches);
}

} // namespace Zividuz::Engine::UI
