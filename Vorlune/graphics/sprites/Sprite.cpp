/*
 * Turns a frame's rectangle, pivot and sheet into calls on the fast sprite batch, and gives access
 * to its channel colour and pixels. The scale overloads of Draw and DrawRotated work out a size in
 * pixels and pass it to the matching size overload. Every drawing method gets its queue through
 * Sheet(), which throws when none is set, so SetSpriteSheet has to come before the first draw.
 * Both Setup forms leave the sheet as it was.
 */
#include "graphics/sprites/Sprite.h"
#include "NumericCast.h"
#include "Texture2D.h"
#include "engine/errors/EngineException.h"
#include <algorithm>
#include <cmath>

namespace Zividuz::Graphics {

namespace {

// Relies on three consecutive material values from MULTICHANNEL_B on, in the table's order of
// blue, green, red. The second of them picks entry 1, green; a material outside the three picks
// entry 3, white.
uint32_t ChannelEntry(Scene::MaterialType material)
{
    const auto code = static_cast<int32_t>(material);
    const int32_t first = static_cast<int32_t>(Scene::MaterialType::MULTICHANNEL_B);
    return Sprite::multichannelColors[code >= first && code <= first + 2 ? code - first : 3];
}

} // namespace

// Derives invSize from the rectangle: 32 x 16 gives 0.03125 and 0.0625. Code that changes
// floatRect directly has to update invSize as well.
void Sprite::Setup(Framework::Vector2 fractionPivot, const SpriteAttachment& spriteAttachment,
                   const Engine::FloatRect& rect, Scene::MaterialType material)
{
    pivot = fractionPivot;
    attachment = spriteAttachment;
    floatRect = rect;
    materialType = material;
    invSize = {1.0f / rect.size.X, 1.0f / rect.size.Y};
}

void Sprite::Setup(const Sprite& other)
{
    pivot = other.pivot;
    attachment = other.attachment;
    floatRect = other.floatRect;
    invSize = other.invSize;
    materialType = other.materialType;
}

Framework::Color Sprite::GetMultichannelColor() const
{
    return Framework::Color::FromPacked(ChannelEntry(materialType));
}

// The channel entries have alpha 0, so the OR leaves the caller's alpha in the top byte: alpha
// 0x80 with green gives 0x8000FF00. The white entry has alpha 255, which overrides the caller's.
void Sprite::GetMultichannelColor(Framework::Color& color) const
{
    color = Framework::Color::FromPacked((color.PackedValue() & 0xFF000000u) | ChannelEntry(materialType));
}

std::vector<Framework::Color> Sprite::GetData() const
{
    const Framework::Texture2D* texture = Texture();
    // Texture() is null without a sheet and also when the sheet's own texture is null, so one test
    // covers both.
    if (texture == nullptr)
        throw Engine::EngineException("The sprite has no texture to read.");
    const Framework::Rectangle rect(
        Framework::SaturatingCast<int>(floatRect.position.X), Framework::SaturatingCast<int>(floatRect.position.Y),
        Framework::SaturatingCast<int>(floatRect.size.X), Framework::SaturatingCast<int>(floatRect.size.Y));
    // A negative width or height counts as 0 here; cast to size_t directly it would become a huge
    // allocation.
    std::vector<Framework::Color> pixels(static_cast<size_t>(std::max(rect.Width, 0)) *
                                         static_cast<size_t>(std::max(rect.Height, 0)));
    texture->GetData(0, rect, std::span<Framework::Color>(pixels));
    return pixels;
}

FastSpriteBatch::SpriteSheet& Sprite::Sheet() const
{
    if (spriteSheet == nullptr)
        throw Engine::EngineException("The sprite has no sprite sheet to draw through.");
    return *spriteSheet;
}

void Sprite::Draw(Vector2 position, Color color) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, color);
}

void Sprite::Draw(Vector2 position, Color color, Vector2 size) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, color, size);
}

void Sprite::Draw(Vector2 position, Color color, float scale) const
{
    Draw(position, color, scale, scale);
}

// Scales become a size in pixels: a 32 x 16 frame at 2 and 0.5 is drawn 64 x 8.
void Sprite::Draw(Vector2 position, Color color, float scaleX, float scaleY) const
{
    Draw(position, color, Vector2(scaleX * floatRect.size.X, scaleY * floatRect.size.Y));
}

void Sprite::DrawRotated(Vector2 position, Vector2 direction, Color color) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, direction, color);
}

void Sprite::DrawRotated(Vector2 position, Vector2 direction, Color color, Vector2 size) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, direction, color, size);
}

void Sprite::DrawRotated(Vector2 position, Vector2 direction, Color color, float scale) const
{
    DrawRotated(position, direction, color, scale, scale);
}

void Sprite::DrawRotated(Vector2 position, Vector2 direction, Color color, float scaleX, float scaleY) const
{
    DrawRotated(position, direction, color, Vector2(scaleX * floatRect.size.X, scaleY * floatRect.size.Y));
}

void Sprite::DrawRotated(Vector2 position, float angle, Color color) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, angle, color);
}

void Sprite::DrawRotated(Vector2 position, float angle, Color color, Vector2 size) const
{
    FastSpriteBatch::DrawSprite(Sheet(), floatRect, position, pivot, angle, color, size);
}

void Sprite::DrawRotated(Vector2 position, float angle, Color color, float scaleX, float scaleY) const
{
    DrawRotated(position, angle, color, Vector2(scaleX * floatRect.size.X, scaleY * floatRect.size.Y));
}

void Sprite::DrawDoubleUV(Vector2 position, Vector2 direction, Vector2 channel) const
{
    FastSpriteBatch::DrawSpriteDoubleUV(Sheet(), floatRect, position, pivot, direction, channel);
}

// The caller's four corners place the frame, so its pivot plays no part.
void Sprite::DrawQuad(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, Color color) const
{
    FastSpriteBatch::DrawSpriteCore(Sheet(), floatRect, p0, p1, p2, p3, color);
}

void Sprite::DrawClipped(Vector2 position, Color color, const Engine::FloatRect& clip, bool isFlipped) const
{
    FastSpriteBatch::DrawSpriteClipped(Sheet(), floatRect, position, pivot, clip, color, isFlipped);
}

void Sprite::DrawPart(Vector2 position, Color color, float scaleX, float scaleY, const Engine::FloatRect& part) const
{
    // Moves the part from frame to page coordinates: a part at (8, 4) of a frame at (100, 40) is
    // read from (108, 44). The part isn't clamped to the frame, so the caller keeps it inside.
    const Engine::FloatRect source(floatRect.position.X + part.position.X, floatRect.position.Y + part.position.Y,
                                   part.size.X, part.size.Y);
    // The size comes from the part, not the frame: a 16 x 16 part at scale 2 covers 32 x 32.
    FastSpriteBatch::DrawSprite(Sheet(), source, position, pivot, color,
                                Vector2(scaleX * part.size.X, scaleY * part.size.Y));
}

void Sprite::DrawPart(Vector2 position, Vector2 direction, Color color, float scaleX, float scaleY,
                      const Engine::FloatRect& part) const
{
    const Engine::FloatRect source(floatRect.position.X + part.position.X, floatRect.position.Y + part.position.Y,
                                   part.size.X, part.size.Y);
    FastSpriteBatch::DrawSprite(Sheet(), source, position, pivot, direction, color,
                                Vector2(scaleX * part.size.X, scaleY * part.size.Y));
}

// Draws a cut first link, then whole links, then a cut last one. With a frame 32 wide,
// startFraction 0.25 and length 2.5, the widths are 24, 32 and 24, together 80 = 2.5 * 32, and the
// result is 0.75. Passed as the next startFraction, it continues the pattern without a seam.
float Sprite::DrawChain(Vector2 start, Vector2 direction, Color color, float startFraction, float length) const
{
    // Fetched before the length check, so a missing sheet throws even when nothing would be drawn.
    FastSpriteBatch::SpriteSheet& sheet = Sheet();
    // A length that never runs out would queue links for ever.
    if (!std::isfinite(length) || !std::isfinite(startFraction))
        return 0.0f;
    // The frame's own pivot is a fraction of the width, so it would shift cut and whole links by
    // different amounts and break the joins.
    const Vector2 linkPivot(0.0f, 0.5f);
    const float x = floatRect.position.X;
    const float y = floatRect.position.Y;
    const float w = floatRect.size.X;
    const float h = floatRect.size.Y;
    auto link = [&](Vector2 at, float from, float width) {
        FastSpriteBatch::DrawSprite(sheet, Engine::FloatRect(from, y, width, h), at, linkPivot, direction, color);
    };
    Vector2 q = start;
    float left = length;
    if (startFraction > 0.0f) {
        // The smaller value wins when the chain ends within its first link.
        const float width = std::min(left, 1.0f - startFraction) * w;
        link(q, x + startFraction * w, width);
        // The next link meets this one's end only if direction has length 1.
        q = Vector2(q.X + direction.X * width, q.Y + direction.Y * width);
        left -= 1.0f - startFraction;
        // Ended inside the first link: start 0.2 and length 0.3 stop at 0.5.
        if (left < 0.0f)
            return startFraction + length;
    }
    // Counted whole links: subtracting 1 from a huge length would change nothing.
    const int64_t wholeLinks = std::max<int64_t>(Framework::SaturatingFloor<int64_t>(left), 0);
    for (int64_t i = 0; i < wholeLinks; ++i) {
        link(q, x, w);
        q = Vector2(q.X + direction.X * w, q.Y + direction.Y * w);
    }
    // Leaves the fraction for the last link; a chain that ends exactly on a joint leaves 0, so no
    // empty link is queued.
    left -= static_cast<float>(wholeLinks);
    if (left > 0.0f)
        link(q, x, left * w);
    return left;
}

} // namespace Zividuz::Graphics
