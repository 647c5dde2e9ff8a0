/*
 * Collects textured quads in one queue per sheet and passes each queue to the renderer on Flush or
 * End. Begin gives every displayed sheet the matrix and effect, the draw methods turn a source
 * rectangle and a placement into four corners with texture coordinates, and the sheet stores them
 * as vertices. Sheets are owned here and looked up by asset or by raw texture. Begin and End must
 * alternate, and the batch throws when they do not.
 */
#include "graphics/FastSpriteBatch.h"
#include "NumericCast.h"
#include "Effect.h"
#include "Texture2D.h"
#include "graphics/BatchError.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/sprites/TextureAsset.h"
#include <algorithm>
#include <cmath>

namespace Zividuz::Graphics {

using Framework::Vector2;
using Framework::Color;

namespace {

// Each quad uses four vertices and six indices, as triangles 0, 1, 3 and 1, 2, 3 that share the
// diagonal from corner 1 to corner 3. Quad 2 starts at vertex 8 and index 12 and gets 8, 9, 11, 9,
// 10, 11. Vertex numbers must fit 16 bits, which bounds totalQuads.
constexpr std::array<uint16_t, FastSpriteBatch::totalIndices> BuildIndices()
{
    std::array<uint16_t, FastSpriteBatch::totalIndices> indices{};
    for (int q = 0; q < FastSpriteBatch::totalQuads; ++q) {
        const auto v = static_cast<uint16_t>(4 * q);
        const int i = 6 * q;
        indices[i + 0] = v;
        indices[i + 1] = static_cast<uint16_t>(v + 1);
        indices[i + 2] = static_cast<uint16_t>(v + 3);
        indices[i + 3] = static_cast<uint16_t>(v + 1);
        indices[i + 4] = static_cast<uint16_t>(v + 2);
        indices[i + 5] = static_cast<uint16_t>(v + 3);
    }
    return indices;
}

constexpr auto indexList = BuildIndices();

// Maps 0 to 1 onto 0 to 255 and clamps the rest, so 2 becomes 255 and -1 becomes 0 where a plain
// cast to a byte would wrap or be undefined.
uint8_t ChannelByte(float value)
{
    return static_cast<uint8_t>(std::clamp(Framework::SaturatingCast<int>(255.0f * value), 0, 255));
}

void Put(FastSpriteBatch::Vertex& vertex, Vector2 p, float z, Color color, float u, float v)
{
    vertex.Position = {p.X, p.Y, z};
    vertex.Color = color;
    vertex.TextureCoordinate = {u, v};
}

} // namespace

// The pivot is a fraction of the size, not a pixel offset. Position (100, 50), pivot (0.5, 0.5)
// and size (20, 10) give (90, 45), (110, 45), (110, 55), (90, 55): clockwise from the top left,
// the order in which the quad methods assign texture coordinates.
FastSpriteBatch::Corners FastSpriteBatch::AxisAligned(Vector2 position, Vector2 pivot, Vector2 size)
{
    const Vector2 t(position.X - pivot.X * size.X, position.Y - pivot.Y * size.Y);
    return {t, {t.X + size.X, t.Y}, {t.X + size.X, t.Y + size.Y}, {t.X, t.Y + size.Y}};
}

const std::array<uint16_t, FastSpriteBatch::totalIndices>& FastSpriteBatch::Indices()
{
    return indexList;
}

// ---- SpriteSheet ----

FastSpriteBatch::SpriteSheet::SpriteSheet(FastSpriteBatch& parent, BatchLayerManager& layers)
    : parentBatch(parent), layers(layers), batchID(layers.GenerateBatchID())
{
}

void FastSpriteBatch::SpriteSheet::Load(Framework::Texture2D& newTexture)
{
    Load(&newTexture, newTexture.Width(), newTexture.Height());
}

// The size comes separately and the texture is not dereferenced, so the pointer may be null. Width
// and height must not be zero, as their reciprocals are kept: a width of 256 gives 1/256.
void FastSpriteBatch::SpriteSheet::Load(Framework::Texture2D* newTexture, int width, int height)
{
    texture = newTexture;
    texelWidth = 1.0f / static_cast<float>(width);
    texelHeight = 1.0f / static_cast<float>(height);
}

void FastSpriteBatch::SpriteSheet::OnHotReload(TextureAsset& asset)
{
    const Framework::Point size = asset.Size();
    Load(asset.Asset(), size.X, size.Y);
}

// Resetting the count drops quads still queued from before. Matrix, effect and parameters are
// copied into the sheet and hold until its next Begin.
void FastSpriteBatch::SpriteSheet::Begin(const Framework::Matrix& newMatrix, Framework::Effect* effect,
                                         Framework::EffectParameter* newMatrixParameter,
                                         Framework::EffectParameter* newTextureParameter)
{
    matrix = newMatrix;
    currentEffect = effect;
    matrixParameter = newMatrixParameter;
    textureParameter = newTextureParameter;
    buffCount = 0;
}

// An empty queue causes no draw call. Matrix and effect stay as they are, which lets Flush use
// this method in the middle of a batch.
void FastSpriteBatch::SpriteSheet::End()
{
    if (buffCount > 0)
        Draw();
    buffCount = 0;
}

// The renderer reads vertices, matrix and effect back from the sheet, so the count may be cleared
// only after this call.
void FastSpriteBatch::SpriteSheet::Draw()
{
    parentBatch.renderer.DrawSheet(*this);
}

void FastSpriteBatch::SpriteSheet::DrawFull()
{
    Draw();
    buffCount = 0;
}

// Moves each texture coordinate on by one corner: p0 gets the image's top right, p1 its bottom
// right. With corners in the usual order the image appears turned a quarter counter-clockwise.
void FastSpriteBatch::SpriteSheet::DrawQuad90Rotated(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float uL,
                                                     float vT, float uR, float vB, Color color)
{
    float z;
    Vertex* q = NextQuad(z);
    Put(q[0], p0, z, color, uR, vT);
    Put(q[1], p1, z, color, uR, vB);
    Put(q[2], p2, z, color, uL, vB);
    Put(q[3], p3, z, color, uL, vT);
}

// The vertex colour carries data here instead of a tint: red and green hold the channel, while
// blue runs from 0 to 255 left to right and alpha from top to bottom. The effect thus gets a
// second pair of coordinates across the quad, independent of where the source lies in the sheet.
void FastSpriteBatch::SpriteSheet::DrawQuadDoubleUV(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float uL,
                                                    float vT, float uR, float vB, Vector2 channel)
{
    const uint8_t r = ChannelByte(channel.X);
    const uint8_t g = ChannelByte(channel.Y);
    auto corner = [&](int b, int a) {
        Color c;
        c.R = r;
        c.G = g;
        c.B = static_cast<uint8_t>(b);
        c.A = static_cast<uint8_t>(a);
        return c;
    };
    float z;
    Vertex* q = NextQuad(z);
    Put(q[0], p0, z, corner(0, 0), uL, vT);
    Put(q[1], p1, z, corner(255, 0), uR, vT);
    Put(q[2], p2, z, corner(255, 255), uR, vB);
    Put(q[3], p3, z, corner(0, 255), uL, vB);
}

// ---- FastSpriteBatch ----

FastSpriteBatch::FastSpriteBatch(BatchRenderer& renderer, BatchLayerManager& layers)
    : renderer(renderer), layers(layers)
{
}

FastSpriteBatch::~FastSpriteBatch() = default;

// The parameters are looked up once here, and sheets take them over at the next Begin. A null
// effect clears both, and drawing a sheet begun that way throws in DrawSheet.
void FastSpriteBatch::SetBasicEffect(Framework::Effect* effect)
{
    standardSpriteEffect = effect;
    standardMatrixParameter = effect != nullptr ? effect->Parameters()["WorldViewProjection"] : nullptr;
    standardTextureParameter = effect != nullptr ? effect->Parameters()["Texture"] : nullptr;
}

// A PROCESSED sheet is owned but not listed in spriteSheets, so Begin, Flush and End of the batch
// pass it by and its user must begin and end it. Sheets live behind unique_ptr, so the raw
// pointers in the lists and maps stay valid as more are added.
FastSpriteBatch::SpriteSheet& FastSpriteBatch::CreateSheet(BatchSpriteUse use)
{
    auto& sheet = *ownedSheets.emplace_back(std::make_unique<SpriteSheet>(*this, layers));
    if (use == BatchSpriteUse::DISPLAYED)
        spriteSheets.push_back(&sheet);
    return sheet;
}

// The map holds only DISPLAYED sheets. One found there is returned whatever use is asked for;
// otherwise each PROCESSED request makes a new sheet.
FastSpriteBatch::SpriteSheet& FastSpriteBatch::GetSpriteSheet(TextureAsset& asset, BatchSpriteUse use)
{
    if (auto it = spriteSheetsMap.find(&asset); it != spriteSheetsMap.end())
        return *it->second;
    SpriteSheet& sheet = CreateSheet(use);
    // The reload handler also serves as the first load, since it takes texture and size from the
    // asset.
    sheet.OnHotReload(asset);
    // The subscription outlives a released sheet, so it finds the asset's sheets at each reload.
    if (assetSheets.find(&asset) == assetSheets.end()) {
        // All sheets of the asset, PROCESSED ones included, are found under its address. The
        // handler keeps a pointer to this batch, which must be alive whenever the asset reloads.
        asset.SubscribeHotReload([this, key = &asset](TextureAsset& reloaded) {
            const auto [first, last] = assetSheets.equal_range(key);
            for (auto it = first; it != last; ++it)
                it->second->OnHotReload(reloaded);
        });
    }
    assetSheets.emplace(&asset, &sheet);
    if (use == BatchSpriteUse::DISPLAYED)
        spriteSheetsMap.emplace(&asset, &sheet);
    return sheet;
}

void FastSpriteBatch::ReleaseTexture(const void* texture)
{
    // A null texture would match every sheet that has none loaded.
    if (texture == nullptr)
        return;
    auto released = [texture](const SpriteSheet* sheet) { return sheet->Texture() == texture; };
    std::erase_if(spriteSheets, released);
    std::erase_if(spriteSheetsMap, [&](const auto& entry) { return released(entry.second); });
    std::erase_if(spriteSheetsRawMap, [&](const auto& entry) { return released(entry.second); });
    std::erase_if(assetSheets, [&](const auto& entry) { return released(entry.second); });
    // Must come last: the predicate reads the sheets through the raw pointers above, and this step
    // destroys them.
    std::erase_if(ownedSheets, [&](const std::unique_ptr<SpriteSheet>& sheet) { return released(sheet.get()); });
}

FastSpriteBatch::SpriteSheet& FastSpriteBatch::GetSpriteSheet(Framework::Texture2D& texture, BatchSpriteUse use)
{
    if (auto it = spriteSheetsRawMap.find(&texture); it != spriteSheetsRawMap.end())
        return *it->second;
    SpriteSheet& sheet = CreateSheet(use);
    sheet.Load(texture);
    if (use == BatchSpriteUse::DISPLAYED)
        spriteSheetsRawMap.emplace(&texture, &sheet);
    return sheet;
}

void FastSpriteBatch::AssertActive() const
{
    if (!isBatchActive)
        ThrowBatchError("SimpleSpriteBatch: please call Begin() before calling End().");
}

void FastSpriteBatch::AssertNotActive() const
{
    if (isBatchActive)
        ThrowBatchError("SimpleSpriteBatch: please call End() before calling Begin().");
}

void FastSpriteBatch::ValidateFrameEnd() const
{
    if (isBatchActive)
        ThrowBatchError("SimpleSpriteBatch: please call End() before the end of the frame.");
}

void FastSpriteBatch::BeginSheets(const Framework::Matrix& matrix, Framework::Effect* effect,
                                  Framework::EffectParameter* matrixParameter,
                                  Framework::EffectParameter* textureParameter)
{
    // Checked before the sheets are touched, because beginning them again would empty their
    // queues.
    AssertNotActive();
    isBatchActive = true;
    for (SpriteSheet* sheet : spriteSheets)
        sheet->Begin(matrix, effect, matrixParameter, textureParameter);
}

void FastSpriteBatch::Begin(const Framework::Matrix& matrix)
{
    BeginSheets(matrix, standardSpriteEffect, standardMatrixParameter, standardTextureParameter);
}

void FastSpriteBatch::Begin(const Framework::Matrix& matrix, Framework::Effect* effect,
                            Framework::EffectParameter* matrixParameter, Framework::EffectParameter* textureParameter)
{
    BeginSheets(matrix, effect, matrixParameter, textureParameter);
}

void FastSpriteBatch::DrawSheets()
{
    for (SpriteSheet* sheet : spriteSheets)
        sheet->End();
}

// Draws and empties the queues but leaves the batch open with the same matrix and effect, so
// drawing can go on without a new Begin.
void FastSpriteBatch::Flush()
{
    AssertActive();
    DrawSheets();
}

void FastSpriteBatch::End()
{
    AssertActive();
    DrawSheets();
    isBatchActive = false;
}

// ---- the sprite family ----

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Color color,
                                 Vector2 size)
{
    DrawSprite(sheet, source, position, Vector2(0.0f, 0.0f), color, size);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Color color)
{
    // Without a size the source's own is used, one texel to one unit; a zero pivot puts the top
    // left corner at the position.
    DrawSprite(sheet, source, position, Vector2(0.0f, 0.0f), color, source.size);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                 Color color, Vector2 size)
{
    const TexCoords t = TexCoordsOf(sheet, source);
    const Corners c = AxisAligned(position, pivot, size);
    sheet.DrawQuad(c.p0, c.p1, c.p2, c.p3, t.uL, t.vT, t.uR, t.vB, color);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                 Color color)
{
    DrawSprite(sheet, source, position, pivot, color, source.size);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                 Vector2 direction, Color color)
{
    DrawSprite(sheet, source, position, pivot, direction, color, source.size);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                 float angle, Color color)
{
    DrawSprite(sheet, source, position, pivot, angle, color, source.size);
}

void FastSpriteBatch::DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                 float angle, Color color, Vector2 size)
{
    // The angle is in radians and becomes a unit direction: 0 gives (1, 0).
    DrawSprite(sheet, source, position, pivot, Vector2(std::cos(angle), std::sin(angle)), color, size);
}

void FastSpriteBatch::DrawRotatedSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                        Vector2 direction, Color color, Vector2 size)
{
    DrawSprite(sheet, source, position, pivot, direction, color, size);
}

void FastSpriteBatch::DrawSpriteDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 position,
                                         Vector2 pivot, Vector2 direction, Vector2 channel)
{
    DrawRotatedSpriteDoubleUV(sheet, source, position, pivot, direction, channel, source.size);
}

void FastSpriteBatch::DrawRotatedSpriteDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 position,
                                                Vector2 pivot, Vector2 direction, Vector2 channel, Vector2 size)
{
    const TexCoords t = TexCoordsOf(sheet, source);
    const Corners c = Rotated(position, pivot, direction, size);
    sheet.DrawQuadDoubleUV(c.p0, c.p1, c.p2, c.p3, t.uL, t.vT, t.uR, t.vB, channel);
}

// Takes the corners as given, for quads that need not be rectangles. They must run from the
// image's top left through top right and bottom right to bottom left.
void FastSpriteBatch::DrawSpriteCore(SpriteSheet& sheet, const FloatRect& source, Vector2 p0, Vector2 p1,
                                     Vector2 p2, Vector2 p3, Color color)
{
    const TexCoords t = TexCoordsOf(sheet, source);
    sheet.DrawQuad(p0, p1, p2, p3, t.uL, t.vT, t.uR, t.vB, color);
}

void FastSpriteBatch::DrawSpriteCoreDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 p0, Vector2 p1,
                                             Vector2 p2, Vector2 p3, Vector2 channel)
{
    const TexCoords t = TexCoordsOf(sheet, source);
    sheet.DrawQuadDoubleUV(p0, p1, p2, p3, t.uL, t.vT, t.uR, t.vB, channel);
}

// Cuts the sprite to the clip rectangle and shifts the source by the same amount, which works
// because it is drawn unscaled. A 32 x 16 source at (0, 0), drawn unflipped at (100, 100) with a
// zero pivot and cut at x = 110, keeps 22 x 16 from source x 10. Flipped it covers 16 x 32, and a
// cut at y = 108 keeps 24 x 16 from source x 8.
void FastSpriteBatch::DrawSpriteClipped(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                        const FloatRect& clip, Color color, bool isFlipped)
{
    float w = source.size.X;
    float h = source.size.Y;
    if (isFlipped) {
        // Flipping exchanges the axes, so the size and the pivot, both given along the source's
        // axes, are swapped into screen axes.
        std::swap(w, h);
        std::swap(pivot.X, pivot.Y);
    }
    const Vector2 t(position.X - pivot.X * w, position.Y - pivot.Y * h);
    const FloatRect drawn(t.X, t.Y, w, h);
    const FloatRect i = drawn.GetIntersection(clip);
    const float ix = i.position.X;
    const float iy = i.position.Y;
    const float iw = i.size.X;
    const float ih = i.size.Y;

    // The part of the source that stays visible; flipped, screen x runs along the texture's y.
    const float sx = isFlipped ? source.position.X + iy - t.Y : source.position.X + ix - t.X;
    const float sy = isFlipped ? source.position.Y + ix - t.X : source.position.Y + iy - t.Y;
    const float sw = isFlipped ? ih : iw;
    const float sh = isFlipped ? iw : ih;
    // Returning here keeps a sprite with no visible part from taking a quad.
    if (sw <= 0.0f || sh <= 0.0f)
        return;

    const TexCoords tc = TexCoordsOf(sheet, sx, sy, sw, sh);
    const Vector2 p0(ix, iy);
    const Vector2 p1(ix + iw, iy);
    const Vector2 p2(ix + iw, iy + ih);
    const Vector2 p3(ix, iy + ih);
    if (!isFlipped) {
        sheet.DrawQuad(p0, p1, p2, p3, tc.uL, tc.vT, tc.uR, tc.vB, color);
        return;
    }
    float z;
    // DrawQuad would run u along the screen's x, so the flipped quad is filled by hand: u runs
    // down the screen and v to the right. The top left corner keeps its texel, which mirrors the
    // image across its diagonal instead of rotating it.
    Vertex* q = sheet.NextQuad(z);
    Put(q[0], p0, z, color, tc.uL, tc.vT);
    Put(q[1], p1, z, color, tc.uL, tc.vB);
    Put(q[2], p2, z, color, tc.uR, tc.vB);
    Put(q[3], p3, z, color, tc.uR, tc.vT);
}

} // namespace Zividuz::Graphics
