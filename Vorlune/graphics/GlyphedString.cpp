/*
 * Lays out text mixed with pictures for key codes, then draws the result as often as needed. Begin
 * picks the font and clears the layout; the Append methods record parts at the current offset,
 * move that offset on and grow the measured size. Drawing leaves the parts unchanged and adds the
 * screen position to their stored offsets.
 */
#include "GlyphedString.h"

#include "engine/errors/EngineException.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/sprites/SpriteCollection.h"

#include "SpriteFont.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

GlyphedString::GlyphedString(IGlyphedStringHost& engine, int32_t partCapacity) : engine(engine)
{
    // A negative capacity is raised to 0, since the cast to size_t would turn it into a huge
    // request and reserve would throw.
    parts.reserve(static_cast<size_t>(std::max(partCapacity, 0)));
}

GlyphedString& GlyphedString::Begin(const Framework::SpriteFont* withFont)
{
    font = withFont ? withFont : engine.DefaultFont();
    // Only the count is reset: the old parts stay in the vector, so the next layout can reuse
    // their string storage.
    partCount = 0;
    currentOffset = Framework::Vector2(0, 0);
    measurement = Framework::Vector2(0, 0);
    lineHeight = 0.0f;
    return *this;
}

const Framework::SpriteFont& GlyphedString::RequireFont() const
{
    if (!font)
        throw EngineException("A glyphed string was written without a font.");
    return *font;
}

// A reused part still holds its former values, so the caller must overwrite them. The reference
// lasts only until the next call, as growing the vector can move the parts.
GlyphedString::Part& GlyphedString::NextPart()
{
    if (partCount == parts.size())
        parts.emplace_back();
    return parts[partCount++];
}

GlyphedString& GlyphedString::Append(std::string_view text, bool lineBreak)
{
    const Framework::Vector2 size = RequireFont().MeasureString(text);
    measurement.X = std::max(measurement.X, currentOffset.X + size.X);
    measurement.Y = std::max(measurement.Y, currentOffset.Y + size.Y);
    // The tallest part sets the line step: with a minimum of 10, a glyph of 24 followed by text of
    // 18 moves the next line down by 24.
    lineHeight = std::max(minLineHeight, std::max(lineHeight, size.Y));

    Part& part = NextPart();
    part.isText = true;
    part.text.assign(text);
    part.glyphWidth = 0.0f;
    part.textWidth = 0.0f;
    part.glyph = nullptr;
    part.offset = currentOffset;

    if (lineBreak) {
        currentOffset.X = 0.0f;
        currentOffset.Y += lineHeight;
        lineHeight = 0.0f;
    } else {
        currentOffset.X += size.X;
    }
    return *this;
}

GlyphedString& GlyphedString::Append(GameKeyCode code)
{
    if (code == GameKeyCode::_UNKNOWN)
        return Append("???", false);
    const ButtonGlyphDefinition* glyph = engine.GetButtonGlyph(code);
    // A glyph without frames cannot be measured or drawn: it is left out like a missing one.
    if (!glyph || glyph->animation.empty() || !glyph->animation.front().sprite ||
        glyph->animation.front().sprite->Count() == 0)
        return *this;
    const GlyphSprite::Measurement m = glyph->Measure(RequireFont());
    const float h = (*glyph->animation.front().sprite)[0].Height() + 2.0f;

    Part& part = NextPart();
    part.isText = false;
    part.text.clear();
    part.glyphWidth = m.size.X;
    part.textWidth = m.textWidth;
    // Only the pointer is kept, so the glyph must outlive this layout.
    part.glyph = glyph;
    part.offset = currentOffset;

    currentOffset.X += m.size.X;
    lineHeight = std::max(lineHeight, h);
    measurement.X = std::max(measurement.X, currentOffset.X);
    measurement.Y = std::max(measurement.Y, currentOffset.Y + lineHeight);
    return *this;
}

GlyphedString& GlyphedString::AppendParseNL(std::string_view text)
{
    // "a\nb" appends "a" with a line break, then "b"; a trailing newline leaves an empty last
    // part.
    while (true) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return Append(text, false);
        Append(text.substr(0, end), true);
        text.remove_prefix(end + 1);
    }
}

void GlyphedString::Draw(IGlyphBatches& batches, Framework::Vector2 position, Framework::Color colour) const
{
    // The shift holds each picture for 16 physics frames: 0 to 15 give 0, 16 to 31 give 1.
    DrawFrame(batches, position, colour, engine.CurrentPhysicsFrame() >> 4);
}

void GlyphedString::DrawGlyph(IGlyphBatches& batches, const Part& part, Framework::Vector2 p, uint64_t frame) const
{
    const auto& animation = part.glyph->animation;
    // The modulo loops the animation: with 3 pictures, frame 7 shows index 1.
    const GlyphSprite& f = animation[static_cast<size_t>(frame % animation.size())];
    if (!f.sprite || f.sprite->Count() == 0 || f.left < 0)
        return;
    // The pictures keep their own colours; the colour given is the text's.
    const Framework::Color white = Framework::Color::White();
    Framework::Vector2 q = part.offset + p;
    const Graphics::Sprite& left = (*f.sprite)[f.left];
    batches.DrawSprite(left, q, Framework::Vector2(left.Width(), left.Height()), white);
    q.X += left.Width();
    bool midDrawn = false;
    if (f.mid >= 0 && !part.glyph->suffix.empty()) {
        const Graphics::Sprite& mid = (*f.sprite)[f.mid];
        batches.DrawSprite(mid, q, Framework::Vector2(part.textWidth, mid.Height()), white);
        midDrawn = true;
    }
    if (f.right >= 0) {
        // Without a middle piece the right piece follows the left one, as measured.
        const Graphics::Sprite& right = (*f.sprite)[f.right];
        const Framework::Vector2 at(midDrawn ? q.X + part.textWidth : q.X, q.Y);
        batches.DrawSprite(right, at, Framework::Vector2(right.Width(), right.Height()), white);
    }
}

void GlyphedString::DrawFrame(IGlyphBatches& batches, Framework::Vector2 position, Framework::Color colour,
                              uint64_t frame) const
{
    const Framework::Vector2 p = VorluneVector2Extensions::ReturnRound(position);
    // Pictures are submitted in a pass of their own, before any text, so a suffix comes after the
    // picture it lies on.
    for (size_t i = 0; i < partCount; ++i)
        if (!parts[i].isText)
            DrawGlyph(batches, parts[i], p, frame);
    for (size_t i = 0; i < partCount; ++i) {
        const Part& part = parts[i];
        if (part.isText) {
            batches.DrawText(RequireFont(), part.text, part.offset + p, colour);
        } else if (!part.glyph->suffix.empty()) {
            // Centres the suffix and drops the half pixel: widths 40 and 15 give 12.5, so the text
            // starts 12 pixels in.
            const float x = part.offset.X + p.X + std::trunc((part.glyphWidth - part.textWidth) * 0.5f);
            // The first picture has its suffix 2 pixels up in the given colour, the others 1 pixel
            // up in black; a single-picture animation stays in the first case.
            const bool firstFrame = frame % part.glyph->animation.size() == 0;
            const float y = part.offset.Y + p.Y - (firstFrame ? 2.0f : 1.0f);
            batches.DrawText(RequireFont(), part.glyph->suffix, Framework::Vector2(x, y),
                             firstFrame ? colour : Framework::Color::Black());
        }
    }
}

} // namespace Zividuz::Engine
