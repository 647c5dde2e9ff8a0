#pragma once
#include "Color.h"
#include "Matrix.h"
#include "Rectangle.h"
#include "Vector2.h"
#include <string_view>

namespace Framework {
struct BlendState;
struct DepthStencilState;
class Effect;
struct RasterizerState;
struct SamplerState;
class SpriteFont;
class Texture2D;
} // namespace Framework

namespace Zividuz::Graphics {

// The framework sprite batch as the batch manager drives it: deferred batches of text and of
// images drawn with their own effect.
class ISpriteBatch {
public:
    virtual ~ISpriteBatch() = default;
    // depth nullptr: no depth test; transform nullptr: none.
    virtual void Begin(const Framework::BlendState& blend, const Framework::SamplerState& sampler,
                       const Framework::DepthStencilState* depth, const Framework::RasterizerState& rasterizer,
                       Framework::Effect* effect, const Framework::Matrix* transform) = 0;
    // Rotation 0, origin (0, 0), scale 1, no mirroring.
    virtual void DrawString(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                            Framework::Color color, float layerDepth) = 0;
    // The whole texture over the rectangle, at depth 0.
    virtual void Draw(const Framework::Texture2D& texture, Framework::Rectangle destination,
                      Framework::Color color) = 0;
    virtual void End() = 0;
};

} // namespace Zividuz::Graphics
