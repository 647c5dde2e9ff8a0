/*
 * Turns sprite and text calls into quads whose corners are placed and rotated on the CPU, then
 * draws them as indexed triangles. Begin copies the states and opens the batch; the Draw and
 * DrawString overloads funnel into Queue, which appends one item per quad. A Deferred batch
 * applies its states in End, where Flush cuts the items into runs for DrawRange; an Immediate
 * batch applies them in Begin and flushes inside Queue. Items hold texture pointers, so textures,
 * like a custom effect, must stay alive until they have been drawn.
 */
#include "SpriteBatch.h"

#include "Effect.h"
#include "GraphicsDevice.h"
#include "SpriteFont.h"
#include "Texture2D.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Framework {

namespace {

// The batch's own effect: position through MatrixTransform, texture times vertex colour.
constexpr std::string_view SpriteEffectSource = R"(
#common
uniform mat4 MatrixTransform;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    color = inColor;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    outColor = texture(Texture, uv) * color;
}
)";

} // namespace

// The index list never changes, so it is built once for the largest draw call, and smaller calls
// use its beginning. Quad i owns vertices 4i to 4i+3; its triangles are (0, 1, 2) and (1, 3, 2)
// relative to 4i, which relies on the corner order Queue writes.
SpriteBatch::SpriteBatch(GraphicsDevice& device)
    : device(device), spriteEffect(std::make_unique<Effect>(device, SpriteEffectSource, "SpriteBatch"))
{
    indices.reserve(static_cast<std::size_t>(MaxSpritesPerDraw) * 6);
    for (int i = 0; i < MaxSpritesPerDraw; ++i) {
        // The last quad starts at 4095 * 4 = 16380 and ends at vertex 16383, well within 16 bits.
        const auto v = static_cast<std::uint16_t>(i * 4);
        for (std::uint16_t k : {0, 1, 2, 1, 3, 2})
            indices.push_back(static_cast<std::uint16_t>(v + k));
    }
    vertices.reserve(static_cast<std::size_t>(MaxSpritesPerDraw) * 4);
}

SpriteBatch::~SpriteBatch() = default;

void SpriteBatch::CheckActive(const char* operation) const
{
    if (!active)
        throw std::logic_error(std::string("SpriteBatch: Begin must be called before ") + operation + ".");
}

// State objects are copied, so the caller's may go away after this call, but the effect is kept as
// a pointer. In Immediate mode the device states are set here once and not again per sprite, so a
// state changed on the device before End stays changed for the sprites that follow.
void SpriteBatch::Begin(SpriteSortMode mode, const BlendState* blend, const SamplerState* sampler,
                        const DepthStencilState* depth, const RasterizerState* rasterizer, Effect* effect,
                        std::optional<Matrix> transformMatrix)
{
    // Checked before any member is touched, so a nested Begin leaves the open batch as it was.
    if (active)
        throw std::logic_error("SpriteBatch: End must be called before Begin is called again.");
    sortMode = mode;
    blendState = blend ? *blend : BlendState::AlphaBlend();
    samplerState = sampler ? *sampler : SamplerState::LinearClamp();
    depthStencilState = depth ? *depth : DepthStencilState::None();
    rasterizerState = rasterizer ? *rasterizer : RasterizerState::CullCounterClockwise();
    customEffect = effect;
    transform = transformMatrix.value_or(Matrix::Identity());
    items.clear();
    active = true;
    if (sortMode == SpriteSortMode::Immediate)
        ApplyStates();
}

void SpriteBatch::End()
{
    CheckActive("End");
    // Closed before drawing, so if a draw throws, the batch can still be begun again; Begin then
    // drops the leftover items.
    active = false;
    if (sortMode == SpriteSortMode::Deferred && !items.empty()) {
        ApplyStates();
        Flush();
    }
    items.clear();
}

// Reads the viewport when called, so a Deferred batch projects with the viewport current at End
// and an Immediate one with that of Begin. Pixel (0, 0) maps to the top left corner: in an 800 x
// 600 viewport, (400, 300) lands in the centre.
void SpriteBatch::ApplyStates()
{
    device.SetBlendState(blendState);
    device.SetDepthStencilState(depthStencilState);
    device.SetRasterizerState(rasterizerState);
    device.SamplerStates()[0] = samplerState;
    const Viewport& vp = device.Viewport();
    // Layer depth 0..1 passes straight into clip-space depth 0..1.
    const Matrix projection = Matrix::CreateOrthographicOffCenter(0.0f, static_cast<float>(vp.Width),
                                                                  static_cast<float>(vp.Height), 0.0f, 0.0f, -1.0f);
    Effect& effect = customEffect ? *customEffect : *spriteEffect;
    // The batch's transform comes first and the projection second, so the transform works in
    // pixels.
    if (EffectParameter* p = effect.Parameters()["MatrixTransform"])
        p->SetValue(transform * projection);
}

// Only neighbouring items are merged, which keeps the queueing order: textures A, A, B, A give
// three draw calls. A run of 5000 sprites with one texture is split into 4096 and 904.
void SpriteBatch::Flush()
{
    std::size_t first = 0;
    while (first < items.size()) {
        std::size_t end = first + 1;
        while (end < items.size() && items[end].texture == items[first].texture &&
               end - first < static_cast<std::size_t>(MaxSpritesPerDraw))
            ++end;
        DrawRange(first, end - first);
        first = end;
    }
    items.clear();
}

// Draws one run. The items must share a texture, and count must be from 1 to MaxSpritesPerDraw,
// because the first item supplies the texture and the index list reaches no further.
void SpriteBatch::DrawRange(std::size_t first, std::size_t count)
{
    // Clearing keeps the capacity reserved in the constructor, so refilling needs no allocation.
    vertices.clear();
    for (std::size_t i = first; i < first + count; ++i)
        vertices.insert(vertices.end(), std::begin(items[i].vertices), std::end(items[i].vertices));
    const Texture2D* texture = items[first].texture;
    device.Textures()[0] = texture;
    Effect& effect = customEffect ? *customEffect : *spriteEffect;
    if (EffectParameter* p = effect.Parameters()["Texture"])
        p->SetValue(texture);
    const int sprites = static_cast<int>(count);
    const Viewport& vp = device.Viewport();
    for (std::size_t i = first; i < first + count; ++i) {
        // The box starts inside out, at the largest and lowest floats, so the first corner
        // replaces all four limits.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const auto& v : items[i].vertices) {
            const Vector2 p = Vector2::Transform(Vector2(v.Position.X, v.Position.Y), transform);
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
        // A sprite whose transformed bounding box covers the viewport is reported with its pixel
        // count times the number of passes: 800 x 600 with two passes gives 960000. The product is
        // formed in 64 bits.
        if (x0 <= 0.0f && y0 <= 0.0f && x1 >= static_cast<float>(vp.Width) && y1 >= static_cast<float>(vp.Height))
            device.CountFullTargetDraw(static_cast<int64_t>(vp.Width) * vp.Height *
                                       static_cast<int64_t>(effect.CurrentTechnique().Passes().size()));
    }
    // Each pass draws the whole run again. The parameters are set above, before Apply.
    for (EffectPass& pass : effect.CurrentTechnique().Passes()) {
        pass.Apply();
        device.DrawUserIndexedPrimitives<VertexPositionColorTexture, std::uint16_t>(
            PrimitiveType::TriangleList, vertices, 0, sprites * 4,
            std::span<const std::uint16_t>(indices.data(), static_cast<std::size_t>(sprites) * 6), 0, sprites * 2);
    }
}

void SpriteBatch::Queue(const Texture2D& texture, Vector2 position, Vector2 size, Vector2 origin, float rotation,
                        const Rectangle& source, Color color, SpriteEffects effects, float layerDepth)
{
    // Source pixels become fractions of the texture size: X 16 and Width 32 on a 64 pixel wide
    // texture give u from 0.25 to 0.75. A flip swaps the coordinates only, so the quad stays where
    // it is.
    const float texW = static_cast<float>(texture.Width());
    const float texH = static_cast<float>(texture.Height());
    float u0 = static_cast<float>(source.X) / texW, u1 = static_cast<float>(source.X + source.Width) / texW;
    float v0 = static_cast<float>(source.Y) / texH, v1 = static_cast<float>(source.Y + source.Height) / texH;
    if (HasFlag(effects, SpriteEffects::FlipHorizontally))
        std::swap(u0, u1);
    if (HasFlag(effects, SpriteEffects::FlipVertically))
        std::swap(v0, v1);

    // Zero rotation skips the trigonometric calls and uses their exact results.
    const float c = rotation == 0.0f ? 1.0f : std::cos(rotation);
    const float s = rotation == 0.0f ? 0.0f : std::sin(rotation);
    // Subtracting the origin before rotating makes it the pivot, and it lands exactly on position.
    // Y grows downwards, so a positive angle turns clockwise on screen: a quarter turn takes (10,
    // 0) to (0, 10).
    auto corner = [&](float lx, float ly, float u, float v) {
        lx -= origin.X;
        ly -= origin.Y;
        return VertexPositionColorTexture{
            Vector3(position.X + lx * c - ly * s, position.Y + lx * s + ly * c, layerDepth), color, Vector2(u, v)};
    };
    // Corner order is top left, top right, bottom left, bottom right, as the index list expects.
    Item item{&texture,
              {corner(0, 0, u0, v0), corner(size.X, 0, u1, v0), corner(0, size.Y, u0, v1), corner(size.X, size.Y, u1, v1)}};
    items.push_back(item);
    // In Immediate mode the list therefore holds just this one item when it is flushed.
    if (sortMode == SpriteSortMode::Immediate)
        Flush();
}

void SpriteBatch::Draw(const Texture2D& texture, Vector2 position, Color color)
{
    Draw(texture, position, std::nullopt, color, 0.0f, Vector2(), Vector2(1.0f, 1.0f), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color)
{
    Draw(texture, position, sourceRectangle, color, 0.0f, Vector2(), Vector2(1.0f, 1.0f), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color,
                       float rotation, Vector2 origin, float scale, SpriteEffects effects, float layerDepth)
{
    Draw(texture, position, sourceRectangle, color, rotation, origin, Vector2(scale, scale), effects, layerDepth);
}

// The uniform-scale and unscaled position overloads end here. The origin comes in source pixels
// and is scaled like the size, so the same source pixel stays the pivot at any scale. Without a
// source rectangle the whole texture is used.
void SpriteBatch::Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color,
                       float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth)
{
    CheckActive("Draw");
    const Rectangle source = sourceRectangle.value_or(texture.Bounds());
    const Vector2 size(static_cast<float>(source.Width) * scale.X, static_cast<float>(source.Height) * scale.Y);
    Queue(texture, position, size, Vector2(origin.X * scale.X, origin.Y * scale.Y), rotation, source, color, effects,
          layerDepth);
}

void SpriteBatch::Draw(const Texture2D& texture, Rectangle destinationRectangle, Color color)
{
    Draw(texture, destinationRectangle, std::nullopt, color, 0.0f, Vector2(), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(const Texture2D& texture, Rectangle destinationRectangle, std::optional<Rectangle> sourceRectangle,
                       Color color)
{
    Draw(texture, destinationRectangle, sourceRectangle, color, 0.0f, Vector2(), SpriteEffects::None, 0.0f);
}

// The rectangle's X and Y say where the origin lands, which is the top left corner only for a zero
// origin. A 32 pixel wide source drawn 64 wide has a stretch of 2, so an origin X of 16 becomes
// 32, still the middle. An empty source side gives stretch 0 instead of a division by zero.
void SpriteBatch::Draw(const Texture2D& texture, Rectangle destinationRectangle, std::optional<Rectangle> sourceRectangle,
                       Color color, float rotation, Vector2 origin, SpriteEffects effects, float layerDepth)
{
    CheckActive("Draw");
    const Rectangle source = sourceRectangle.value_or(texture.Bounds());
    const Vector2 size(static_cast<float>(destinationRectangle.Width), static_cast<float>(destinationRectangle.Height));
    // The origin is in source pixels; stretch it with the sprite.
    const Vector2 stretch(source.Width != 0 ? size.X / static_cast<float>(source.Width) : 0.0f,
                          source.Height != 0 ? size.Y / static_cast<float>(source.Height) : 0.0f);
    Queue(texture, Vector2(static_cast<float>(destinationRectangle.X), static_cast<float>(destinationRectangle.Y)), size,
          Vector2(origin.X * stretch.X, origin.Y * stretch.Y), rotation, source, color, effects, layerDepth);
}

void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color)
{
    DrawString(font, text, position, color, 0.0f, Vector2(), Vector2(1.0f, 1.0f), SpriteEffects::None, 0.0f);
}

void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color,
                             float rotation, Vector2 origin, float scale, SpriteEffects effects, float layerDepth)
{
    DrawString(font, text, position, color, rotation, origin, Vector2(scale, scale), effects, layerDepth);
}

// Lays out glyphs with a pen in unscaled font pixels. Every glyph is queued at the same position
// with its own origin, so the string scales and rotates as one block.
void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color,
                             float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth)
{
    CheckActive("DrawString");
    if (!font.Texture())
        throw std::logic_error("SpriteBatch: the font has no texture page.");
    // Measuring first also refuses the whole string before anything of it is queued.
    const Vector2 extent = font.MeasureString(text);
    const bool flipX = HasFlag(effects, SpriteEffects::FlipHorizontally);
    const bool flipY = HasFlag(effects, SpriteEffects::FlipVertically);
    Vector2 pen;
    std::size_t i = 0;
    char32_t ch;
    while (NextCodePoint(text, i, ch)) {
        if (ch == U'\n') {
            pen = Vector2(0.0f, pen.Y + static_cast<float>(font.LineSpacing()));
            continue;
        }
        if (ch == U'\r')
            continue;
        // Never null here, since MeasureString has already thrown for a character that does not
        // resolve.
        const Glyph& g = *font.ResolveGlyph(ch);
        pen.X += g.LeftSideBearing + font.Spacing();
        const Rectangle& b = g.BoundsInTexture;
        Vector2 local(pen.X + static_cast<float>(g.Cropping.X), pen.Y + static_cast<float>(g.Cropping.Y));
        // Mirrors the glyph's place within the measured text, while Queue flips its pixels: with
        // extent 100, a 20 wide glyph at 10 moves to 70.
        if (flipX)
            local.X = extent.X - local.X - static_cast<float>(b.Width);
        if (flipY)
            local.Y = extent.Y - local.Y - static_cast<float>(b.Height);
        // The pen moves before the empty check, so a glyph without pixels, such as a space, still
        // takes up room. The total advance must match the sum in MeasureString, or flipped text
        // would shift.
        pen.X += g.Width + g.RightSideBearing;
        if (b.Width == 0 || b.Height == 0)
            continue;
        const Vector2 size(static_cast<float>(b.Width) * scale.X, static_cast<float>(b.Height) * scale.Y);
        // Queue subtracts this origin, so a glyph at local X 10 with scale 2 and zero origin gets
        // -20 and starts 20 pixels right of position.
        const Vector2 glyphOrigin((origin.X - local.X) * scale.X, (origin.Y - local.Y) * scale.Y);
        Queue(*font.Texture(), position, size, glyphOrigin, rotation, b, color, effects, layerDepth);
    }
}

} // namespace Framework
