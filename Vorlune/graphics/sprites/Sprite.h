#pragma once
#include "Color.h"
#include "Vector2.h"
#include "engine/math/FloatRect.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteAttachment.h"
#include "vocabulary/MaterialType.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zividuz::Graphics {

// One frame cut from a texture page: its rectangle in the page, pivot, attachment and
// surface material.
class Sprite {
public:
    // Packed colours (red in the low byte) by material: blue, green and red channel codes,
    // then every other material.
    static constexpr std::array<uint32_t, 4> multichannelColors = {
        Framework::Color(0, 0, 255, 0).PackedValue(),
        Framework::Color(0, 255, 0, 0).PackedValue(),
        Framework::Color(255, 0, 0, 0).PackedValue(),
        Framework::Color(255, 255, 255, 255).PackedValue(),
    };

    // As a fraction of the frame's width and height.
    Framework::Vector2 pivot;
    Framework::Vector2 invSize;
    Engine::FloatRect floatRect;
    Scene::MaterialType materialType = Scene::MaterialType::CONCRETE;
    SpriteAttachment attachment;
    // The queue of the frame's texture page; owned by the fast sprite batch.
    FastSpriteBatch::SpriteSheet* spriteSheet = nullptr;

    Scene::MaterialType Material() const { return materialType; }
    float Width() const { return floatRect.size.X; }
    float Height() const { return floatRect.size.Y; }
    float InvWidth() const { return invSize.X; }
    float InvHeight() const { return invSize.Y; }
    const Engine::FloatRect& Rect() const { return floatRect; }
    Framework::Vector2 FractionPivot() const { return pivot; }
    const SpriteAttachment& Attachment() const { return attachment; }
    // The sheet's texture; null without a sheet.
    Framework::Texture2D* Texture() const { return spriteSheet != nullptr ? spriteSheet->Texture() : nullptr; }
    void SetSpriteSheet(FastSpriteBatch::SpriteSheet* sheet) { spriteSheet = sheet; }

    void Setup(Framework::Vector2 fractionPivot, const SpriteAttachment& spriteAttachment,
               const Engine::FloatRect& rect, Scene::MaterialType material);
    // Everything but the page it is drawn from.
    void Setup(const Sprite& other);

    // The rectangle's size at (0, 0).
    Engine::FloatRect GetNormalizedRect() const { return {0.0f, 0.0f, floatRect.size.X, floatRect.size.Y}; }
    Framework::Color GetMultichannelColor() const;
    // Keeps the colour's alpha and takes the material's channel colour; opaque white for
    // materials that are no channel code.
    void GetMultichannelColor(Framework::Color& color) const;

    // The frame's pixels, top row first, read from the texture (whole pixels of the rectangle).
    std::vector<Framework::Color> GetData() const;

    // Drawing: the frame as source, its pivot at the position, queued into its sheet between
    // Begin and End of the fast sprite batch. Sizes in pixels; scales multiply the frame's size;
    // directions are (cos, sin), angles radians. Without a sheet they raise the engine's error.
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    void Draw(Vector2 position, Color color) const;
    void Draw(Vector2 position, Color color, Vector2 size) const;
    void Draw(Vector2 position, Color color, float scale) const;
    void Draw(Vector2 position, Color color, float scaleX, float scaleY) const;
    void DrawRotated(Vector2 position, Vector2 direction, Color color) const;
    void DrawRotated(Vector2 position, Vector2 direction, Color color, Vector2 size) const;
    void DrawRotated(Vector2 position, Vector2 direction, Color color, float scale) const;
    void DrawRotated(Vector2 position, Vector2 direction, Color color, float scaleX, float scaleY) const;
    void DrawRotated(Vector2 position, float angle, Color color) const;
    void DrawRotated(Vector2 position, float angle, Color color, Vector2 size) const;
    void DrawRotated(Vector2 position, float angle, Color color, float scaleX, float scaleY) const;
    // The colour bytes carry the channel value and the corner (see FastSpriteBatch).
    void DrawDoubleUV(Vector2 position, Vector2 direction, Vector2 channel) const;
    void DrawQuad(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, Color color) const;
    void DrawClipped(Vector2 position, Color color, const Engine::FloatRect& clip, bool isFlipped) const;
    // A part of the frame (relative to its top-left), scaled.
    void DrawPart(Vector2 position, Color color, float scaleX, float scaleY, const Engine::FloatRect& part) const;
    void DrawPart(Vector2 position, Vector2 direction, Color color, float scaleX, float scaleY,
                  const Engine::FloatRect& part) const;
    // The frame repeated end to end along the direction from the start point, each link pivoted
    // at its left edge, middle height. The first link begins startFraction into the frame;
    // length counts links. Returns where in a link the chain ended, to carry it on.
    float DrawChain(Vector2 start, Vector2 direction, Color color, float startFraction, float length) const;

private:
    FastSpriteBatch::SpriteSheet& Sheet() const;
};

} // namespace Zividuz::Graphics
