#pragma once
#include "Color.h"
#include "Vector2.h"
#include "engine/FloatRect.h"
#include "graphics/SpriteAttachment.h"
#include "scene/MaterialType.h"

#include <array>
#include <cstdint>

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

    Scene::MaterialType Material() const { return materialType; }
    float Width() const { return floatRect.size.X; }
    float Height() const { return floatRect.size.Y; }
    float InvWidth() const { return invSize.X; }
    float InvHeight() const { return invSize.Y; }
    const Engine::FloatRect& Rect() const { return floatRect; }
    Framework::Vector2 FractionPivot() const { return pivot; }
    const SpriteAttachment& Attachment() const { return attachment; }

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
};

} // namespace Zividuz::Graphics
