/*
 * Forwards batch starts and text to the wrapped framework batch, fixing the sort mode and the
 * text's rotation, origin, scale and effects.
 */
#include "graphics/FrameworkSpriteBatch.h"

namespace Zividuz::Graphics {

void FrameworkSpriteBatch::Begin(const Framework::BlendState& blend, const Framework::SamplerState& sampler,
                                 const Framework::DepthStencilState* depth,
                                 const Framework::RasterizerState& rasterizer, Framework::Effect* effect,
                                 const Framework::Matrix* transform)
{
    // Deferred sorting keeps the submission order, so a string's layerDepth does not reorder it. A
    // null transform becomes an empty optional, never a dereference.
    batch.Begin(Framework::SpriteSortMode::Deferred, &blend, &sampler, depth, &rasterizer, effect,
                transform != nullptr ? std::optional(*transform) : std::nullopt);
}

void FrameworkSpriteBatch::DrawString(const Framework::SpriteFont& font, std::string_view text,
                                      Framework::Vector2 position, Framework::Color color, float layerDepth)
{
    batch.DrawString(font, text, position, color, 0.0f, Framework::Vector2(0.0f, 0.0f), 1.0f,
                     Framework::SpriteEffects::None, layerDepth);
}

} // namespace Zividuz::Graphics
