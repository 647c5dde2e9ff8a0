/*
 * Adds up the frame widths and label width of a glyph and draws nothing; an unusable collection or
 * missing left frame gives zero sizes.
 */
#include "graphics/glyphs/GlyphSprite.h"

#include "graphics/sprites/SpriteCollection.h"

#include <cmath>

namespace Zividuz::Engine {

GlyphSprite::Measurement GlyphSprite::Measure(const Framework::SpriteFont& font, std::string_view text) const
{
    Measurement m;
    if (!sprite || sprite->Count() == 0 || left < 0)
        return m;
    const Graphics::Sprite& l = (*sprite)[left];
    float width = l.Width();
    // Without a middle frame a label adds no width, and textWidth stays 0.
    if (!text.empty() && mid >= 0) {
        m.textWidth = font.MeasureString(text).X;
        width += m.textWidth;
    }
    if (right >= 0)
        width += (*sprite)[right].Width();
    // A left frame 20 high with pivot Y 0.25 gives trunc(20 * 0.75) = 15.
    m.size = Framework::Vector2(width, std::trunc(l.Height() * (1.0f - l.FractionPivot().Y)));
    return m;
}

} // namespace Zividuz::Engine
