// A tile layer's drawing: the current chamber's look textures under the camera, the light
// mask, and the stamps that gameplay leaves in those textures.
#include "scene/Layer.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/services/ISettings.h"
#include "engine/display/LowResScreen.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "scene/Chamber.h"

#include "ContentManager.h"
#include "DepthStencilState.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "Matrix.h"
#include "NumericCast.h"
#include "RasterizerState.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "Texture2D.h"
#include "VertexPositionTexture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zividuz::Scene {

using Framework::Blend;
using Framework::BlendFunction;
using Framework::BlendState;
using Framework::Color;
using Framework::ColorWriteChannels;
using Framework::Point;
using Framework::Rectangle;
using Framework::Vector2;

namespace {

// Draws the look textures of the current chamber and applies stamps to them. Draw and
// DrawLightMask both end in DrawLayer, which puts one shared 256-pixel quad on screen for each
// texture under the camera and differs between them only in the effect it is handed. DrawSprite
// and DrawTexture merely queue stamps; DrawPendingSpritesOnLayer later sorts them by texture,
// renders them into the chamber's textures and empties the queue. Device objects are made by
// EnsureDrawing on first use, so without a device the drawing calls return early. The constant
// here is the write mask of the blend states that must leave a texture's alpha alone.
constexpr ColorWriteChannels rgb = ColorWriteChannels::Red | ColorWriteChannels::Green | ColorWriteChannels::Blue;

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. A value the checked cast refuses becomes
// 0, where a plain cast of an out-of-range float would be undefined.
int32_t TruncatedInt(float value)
{
    const std::optional<int32_t> v = Framework::CheckedCast<int32_t>(std::trunc(value));
    return v ? *v : 0;
}

// The callers keep the result as a pointer and test it for null before setting a value, so a
// shader may lack a parameter.
Framework::EffectParameter* Parameter(Framework::Effect& effect, std::string_view name)
{
    return effect.Parameters()[name];
}

} // namespace

// Colour is overwritten by the source, while alpha becomes the larger of the two: 129 over 200
// stays 200, over 50 it becomes 129.
const BlendState& Layer::ReplaceAlpha()
{
    static const BlendState s{Blend::One, Blend::Zero, BlendFunction::Add, Blend::One, Blend::One, BlendFunction::Max};
    return s;
}

// The source colour overwrites the target's. The write mask keeps alpha out of it, so the
// texture's alpha survives the stamp.
const BlendState& Layer::MaskByAlpha()
{
    static const BlendState s{Blend::One, Blend::Zero, BlendFunction::Add, Blend::One, Blend::Zero,
                              BlendFunction::Add, rgb};
    return s;
}

// Alpha becomes the smaller of source and target, so a stamp can lower a texture's alpha but not
// raise it. Colour gains the square of the source colour, which for a black source changes
// nothing.
const BlendState& Layer::MaskDestruction()
{
    static const BlendState s{Blend::SourceColor, Blend::One, BlendFunction::Add, Blend::One, Blend::One,
                              BlendFunction::Min};
    return s;
}

// Multiplies the target's colour by the source's: white leaves it as it is, black blackens it.
// Alpha is not written.
const BlendState& Layer::Multiplication()
{
    static const BlendState s{Blend::DestinationColor, Blend::Zero, BlendFunction::Add, Blend::One, Blend::Zero,
                              BlendFunction::Add, rgb};
    return s;
}

const BlendState& Layer::BlendFor(SpriteLayerDrawMode mode)
{
    switch (mode) {
    case SpriteLayerDrawMode::MASK_BY_ALPHA:
        return MaskByAlpha();
    case SpriteLayerDrawMode::MASK_DESTRUCTION:
        return MaskDestruction();
    case SpriteLayerDrawMode::MULTIPLICATIVE:
        return Multiplication();
    case SpriteLayerDrawMode::ADDITIVE:
        return BlendState::Additive();
    case SpriteLayerDrawMode::NORMAL:
        // NORMAL shares the fallback below with any value outside the enumeration.
        break;
    }
    return ReplaceAlpha();
}

const Framework::RasterizerState& Layer::RasterizerState() { return Graphics::BatchManager::CullNoneRasterizerState(); }

Framework::GraphicsDevice* Layer::Device() const { return game ? game->Engine().Device() : nullptr; }

// Only a settings file that says so turns the layers off; a missing game, settings object or file
// counts as enabled. DrawLayer asks this, so the switch covers the light mask too.
bool Layer::LayersEnabled() const
{
    if (!game || !game->Engine().Settings())
        return true;
    const Engine::ConfigurationFile* file = game->Engine().Settings()->File();
    return !file || file->debugLevelLayersEnabled.Value();
}

// The vertex buffer doubles as the mark that everything has been made; once it exists, later calls
// return at once. The effects are kept as bare pointers, so the content manager must keep them
// loaded for as long as the layer draws.
bool Layer::EnsureDrawing()
{
    if (layerBuffer)
        return true;
    Framework::GraphicsDevice* device = Device();
    if (!device)
        return false;
    Framework::ContentManager& content = game->Engine().Content();
    layerEffect = &content.Load<Framework::Effect>("Effects/LevelLayer");
    lightMaskEffect = &content.Load<Framework::Effect>("Effects/LevelLayerLightMask");
    gibsEffect = &content.Load<Framework::Effect>("Effects/Objects/Gibs");
    textureParam = Parameter(*layerEffect, "Texture");
    matrixParam = Parameter(*layerEffect, "WorldViewProjection");
    offsetParam = Parameter(*layerEffect, "Offset");
    maskTextureParam = Parameter(*lightMaskEffect, "Texture");
    maskMatrixParam = Parameter(*lightMaskEffect, "WorldViewProjection");
    maskOffsetParam = Parameter(*lightMaskEffect, "Offset");
    maskColorParam = Parameter(*lightMaskEffect, "AmbientColor");
    using V = Framework::VertexPositionTexture;
    constexpr float s = static_cast<float>(textureSize);
    // Two triangles with their origin at the top left; texture coordinates run from 0 to 1 over
    // 256 units, so one unit is one texel. The quad itself stays put, and the Offset parameter
    // tells the shader which texture is being drawn.
    const std::array<V, 6> quad{V{{0, 0, 0}, {0, 0}}, V{{s, 0, 0}, {1, 0}}, V{{0, s, 0}, {0, 1}},
                                V{{s, 0, 0}, {1, 0}}, V{{s, s, 0}, {1, 1}}, V{{0, s, 0}, {0, 1}}};
    auto buffer = std::make_unique<Framework::VertexBuffer>(*device, V::Declaration(), 6, Framework::BufferUsage::WriteOnly);
    buffer->SetData(std::span<const V>(quad));
    spriteBatch = std::make_unique<Framework::SpriteBatch>(*device);
    // Assigned last: if loading or creating something above throws, the buffer is still null and
    // the next call starts over.
    layerBuffer = std::move(buffer);
    return true;
}

void Layer::Draw(const Engine::Camera& camera)
{
    if (!EnsureDrawing())
        return;
    // Without a depth test the order of the calls alone decides what covers what, which is why the
    // decals follow the layer.
    Device()->SetDepthStencilState(Framework::DepthStencilState::None());
    DrawLayer(camera, layerEffect->CurrentTechnique(), camera.DisplayPosition(), matrixParam, offsetParam, textureParam);
    if (!isForeground)
        if (Graphics::BatchManager* batches = game->Engine().Batches())
            DrawChamberDecals(*batches, camera);
}

void Layer::DrawChamberDecals(Graphics::BatchManager& batches, const Engine::Camera& camera)
{
    // The cast gives null both for a camera without a chamber and for a chamber object of another
    // type; either way there are no decals to draw.
    const Chamber* chamber = dynamic_cast<const Chamber*>(camera.CurrentChamber());
    if (!chamber || chamber->decals.empty() || !Device())
        return;
    Framework::GraphicsDevice& device = *Device();
    device.SetBlendState(BlendState::Additive());
    batches.BeginFastSprite();
    const Rectangle& bounds = camera.BoundsWithinChamber();
    for (const ChamberDecal& decal : chamber->decals) {
        const Graphics::Sprite* sprite = decal.loadedSprite;
        // Decals without a loaded sprite or sheet are passed over, as are those whose box misses
        // the camera's bounds.
        if (!sprite || !sprite->spriteSheet || !decal.aabb.Overlaps(bounds))
            continue;
        Graphics::FastSpriteBatch::DrawSpriteCore(*sprite->spriteSheet, sprite->Rect(), decal.a, decal.b, decal.c, decal.d,
                                                  decal.color);
    }
    batches.EndFastSprite();
    // Comes after the batch has ended, so that quads it may still hold go out additively. The
    // state is set to alpha blending, not to whatever was active before the call.
    device.SetBlendState(BlendState::AlphaBlend());
}

void Layer::DrawLightMask(const Engine::Camera& camera, Color ambient)
{
    if (!EnsureDrawing())
        return;
    // Has to be set before DrawLayer, whose pass.Apply() hands the parameters to the device. Only
    // red, green and blue are passed on; the ambient alpha is dropped.
    if (maskColorParam)
        maskColorParam->SetValue(ambient.ToVector3());
    Device()->SetDepthStencilState(Framework::DepthStencilState::None());
    DrawLayer(camera, lightMaskEffect->CurrentTechnique(), camera.DisplayPosition(), maskMatrixParam, maskOffsetParam,
              maskTextureParam);
}

// The technique and the three parameters must come from the same effect, since the values set here
// are meant for the passes applied here. Null parameters are skipped.
void Layer::DrawLayer(const Engine::Camera& camera, Framework::EffectTechnique& tech, Point cameraPosition,
                      Framework::EffectParameter* matrix, Framework::EffectParameter* offset,
                      Framework::EffectParameter* texture)
{
    if (!currentGraphics || !currentGraphics->IsAllocated() || !LayersEnabled() || !EnsureDrawing())
        return;
    Framework::GraphicsDevice& device = *Device();
    device.SetRasterizerState(RasterizerState());
    device.SetBlendState(BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    device.SamplerStates()[1] = Framework::SamplerState::PointClamp();
    int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    GetTexturesSpan(camera.BoundsWithinChamber(), minX, minY, maxX, maxY);
    // The rasterizer state set above has the scissor test on, so a rectangle left by earlier
    // drawing would otherwise clip the layer.
    device.SetScissorRectangle(camera.Viewport());
    device.SetVertexBuffer(layerBuffer.get());
    device.SetIndexBuffer(nullptr);
    const Engine::LowResScreen* screen = game->Engine().LowRes();
    const int32_t w = screen ? screen->PixelWidth() : camera.Frustum().Width;
    const int32_t h = screen ? screen->PixelHeight() : camera.Frustum().Height;
    // One unit is one pixel of the low-resolution screen, or of the camera's frustum without such
    // a screen. Bottom is the height and top is 0, so y grows downward as in level coordinates.
    if (matrix)
        matrix->SetValue(Framework::Matrix::CreateOrthographicOffCenter(0, static_cast<float>(w), static_cast<float>(h),
                                                                        0, -1, 1));
    const std::vector<Framework::RenderTarget2D*>& textures = currentGraphics->Textures();
    const int32_t cols = currentGraphics->TextureCols();
    for (int32_t ty = minY; ty <= maxY; ++ty)
        for (int32_t tx = minX; tx <= maxX; ++tx) {
            // The camera's position measured from this texture's top left corner. With the camera
            // at 700, the chamber at 160 and tx = 2 it is 700 - 512 - 160 = 28.
            if (offset)
                offset->SetValue(Vector2(static_cast<float>(cameraPosition.X - textureSize * tx - currentChamberOffset.X),
                                         static_cast<float>(cameraPosition.Y - textureSize * ty - currentChamberOffset.Y)));
            // Textures lie row by row: with 3 columns, tx = 1 and ty = 2 give index 7. Like the
            // offset, it must be set before the pass is applied.
            if (texture)
                texture->SetValue(textures[static_cast<std::size_t>(ty * cols + tx)]);
            for (Framework::EffectPass& pass : tech.Passes()) {
                pass.Apply();
                device.DrawPrimitives(Framework::PrimitiveType::TriangleList, 0, 2);
            }
        }
    device.SetVertexBuffer(nullptr);
}

// Both ends are inclusive texture indices. With the chamber at 100, a rectangle at 300 of width
// 320 gives 200 >> 8 = 0 to 520 >> 8 = 2. The shift rounds down, so -10 becomes -1 before
// clamping. A rectangle beyond the chamber, or no graphics at all, yields a maximum below the
// minimum, and the callers' loops then do nothing.
void Layer::GetTexturesSpan(Rectangle rect, int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY) const
{
    const int32_t cols = currentGraphics ? currentGraphics->TextureCols() : 0;
    const int32_t rows = currentGraphics ? currentGraphics->TextureRows() : 0;
    const int32_t ox = currentChamberOffset.X, oy = currentChamberOffset.Y;
    minX = std::max(0, (rect.X - ox) >> textureBits);
    minY = std::max(0, (rect.Y - oy) >> textureBits);
    maxX = std::min(cols - 1, (rect.X + rect.Width - ox) >> textureBits);
    maxY = std::min(rows - 1, (rect.Y + rect.Height - oy) >> textureBits);
}

void Layer::DrawSprite(const Graphics::Sprite& sprite, Vector2 position, Color color, SpriteLayerDrawMode mode)
{
    DrawSprite(sprite, position, 1.0f, color, mode);
}

void Layer::DrawSprite(const Graphics::Sprite& sprite, Vector2 position, float scale, Color color, SpriteLayerDrawMode mode)
{
    const Engine::FloatRect& r = sprite.Rect();
    const Rectangle source(TruncatedInt(r.position.X), TruncatedInt(r.position.Y), TruncatedInt(r.size.X),
                           TruncatedInt(r.size.Y));
    // The final true lets StampColor darken the stamp by the chamber's pixel mask; direct callers
    // of DrawTexture choose this themselves.
    DrawTexture(sprite.Texture(), position, source, scale, scale, color, mode, true);
}

// Queues one entry per texture in the span, each with the destination relative to that texture.
// With the chamber at 0, a 16-pixel stamp at x = 250 gives 250 in texture 0 and -6 in texture 1,
// and each target clips what falls outside it. The source texture is kept as a bare pointer and
// must outlive the queue.
void Layer::DrawTexture(const Framework::Texture2D* texture, Vector2 position, Rectangle srcRect, float scaleX,
                        float scaleY, Color color, SpriteLayerDrawMode mode, bool multiply)
{
    if (!currentGraphics)
        return;
    const int32_t px = TruncatedInt(position.X), py = TruncatedInt(position.Y);
    int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    GetTexturesSpan(Rectangle(px, py, srcRect.Width, srcRect.Height), minX, minY, maxX, maxY);
    const int32_t dw = TruncatedInt(static_cast<float>(srcRect.Width) * scaleX);
    const int32_t dh = TruncatedInt(static_cast<float>(srcRect.Height) * scaleY);
    // A size that truncates to nothing is not queued: 4 pixels at scale 0.2 are 0.8, hence 0.
    if (dw == 0 || dh == 0)
        return;
    const int32_t cols = currentGraphics->TextureCols();
    for (int32_t ty = minY; ty <= maxY; ++ty)
        for (int32_t tx = minX; tx <= maxX; ++tx) {
            // The limit counts entries, not calls: a stamp over two textures takes two places and
            // may be queued for the first only.
            if (spritesToDraw.size() >= static_cast<std::size_t>(maxSpritesDrawnInOneFrame))
                return;
            spritesToDraw.push_back(SpriteToDraw{
                currentChamberID, tx + ty * cols, mode, texture, srcRect,
                Rectangle(px - textureSize * tx - currentChamberOffset.X, py - textureSize * ty - currentChamberOffset.Y,
                          dw, dh),
                position, color, multiply});
        }
}

// With multiply set, a foreground stamp is scaled by the mask value under its position: 255 keeps
// the colour, 192 gives 64 / 127, about 0.5, and 1 to 128 give black. A mask value of 0, a
// position outside the mask or no mask leaves the colour as it is, as does a background layer.
Color Layer::StampColor(const SpriteToDraw& sprite) const
{
    Color color = sprite.color;
    if (sprite.multiply) {
        uint8_t v = 0;
        if (collisionMask) {
            // The position is in level pixels, the mask in chamber pixels; without the subtraction
            // the bounds test and the lookup would use the wrong pixel.
            const int32_t x = TruncatedInt(sprite.absolutePosition.X) - currentChamberOffset.X;
            const int32_t y = TruncatedInt(sprite.absolutePosition.Y) - currentChamberOffset.Y;
            if (x >= 0 && y >= 0 && x < collisionWidth && y < collisionHeight)
                v = collisionMask[static_cast<std::size_t>(y) * static_cast<std::size_t>(collisionWidth) +
                                  static_cast<std::size_t>(x)];
        }
        if (isForeground && v != 0) {
            const float factor = std::clamp((static_cast<float>(v) - 128.0f) / 127.0f, 0.0f, 1.0f);
            color = Color::Lerp(Color(0, 0, 0, 0), color, factor);
        }
    }
    // Replaces the alpha in every case, so neither the caller's alpha nor the scaled one reaches
    // the texture.
    color.A = 0x81;
    return color;
}

void Layer::DrawPendingSpritesOnLayer()
{
    if (spritesToDraw.empty())
        return;
    // Stable, so stamps into one texture keep the order they were made in; an insertion sort,
    // which allocates nothing (stamps mostly arrive grouped by texture already).
    for (std::size_t i = 1; i < spritesToDraw.size(); ++i) {
        const SpriteToDraw moved = spritesToDraw[i];
        std::size_t j = i;
        // The strict comparison is what keeps equal indices in order: 2, 0, 2, 1 becomes 0, 1, 2,
        // 2 with the earlier 2 still first. Modes are not part of the key, because reordering them
        // within a texture could change the picture.
        for (; j > 0 && moved.textureIndex < spritesToDraw[j - 1].textureIndex; --j)
            spritesToDraw[j] = spritesToDraw[j - 1];
        spritesToDraw[j] = moved;
    }
    // Stamps that cannot be applied now are dropped, not kept for a later frame, so the queue does
    // not stay full.
    if (!EnsureDrawing() || !currentGraphics || !currentGraphics->IsAllocated()) {
        spritesToDraw.clear();
        return;
    }
    Framework::GraphicsDevice& device = *Device();
    const std::vector<Framework::RenderTarget2D*>& textures = currentGraphics->Textures();
    const SpriteToDraw* previous = nullptr;
    for (const SpriteToDraw& sprite : spritesToDraw) {
        // An entry queued before a chamber change carries the old ID, and its index refers to the
        // old chamber's grid of textures.
        if (sprite.chamberID != currentChamberID || sprite.textureIndex < 0 ||
            static_cast<std::size_t>(sprite.textureIndex) >= textures.size())
            continue;
        Framework::RenderTarget2D* target = textures[static_cast<std::size_t>(sprite.textureIndex)];
        if (!target || target->IsDisposed() || !sprite.texture || sprite.texture->IsDisposed())
            continue;
        // Target and blend state hold for a whole batch, so a change of either starts a new one.
        // Texture 0 normal, 0 normal, 0 additive, 1 additive makes three batches.
        if (!previous || previous->textureIndex != sprite.textureIndex || previous->mode != sprite.mode) {
            // Deferred sprites are sent when the batch ends, so it has to end before the target
            // changes; otherwise they would land in the next texture.
            if (spriteBatch->IsActive())
                spriteBatch->End();
            device.SetRenderTarget(target);
            spriteBatch->Begin(Framework::SpriteSortMode::Deferred, &BlendFor(sprite.mode),
                               &Framework::SamplerState::PointClamp(), nullptr, nullptr, gibsEffect);
        }
        spriteBatch->Draw(*sprite.texture, sprite.dstRectangle, sprite.srcRectangle, StampColor(sprite));
        // Only drawn stamps get here, so a skipped one does not split a batch. The pointer stays
        // valid because the queue is not changed during the loop.
        previous = &sprite;
    }
    // No batch is open if every stamp was skipped.
    if (spriteBatch->IsActive())
        spriteBatch->End();
    // Also makes room again under the limit that DrawTexture checks.
    spritesToDraw.clear();
}

} // namespace Zividuz::Scene
