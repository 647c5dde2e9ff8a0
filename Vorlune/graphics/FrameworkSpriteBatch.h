/*
 * Implements the sprite batch interface over one framework batch held by value, to which each call
 * is passed on. Draws belong between Begin and End, and End submits what Begin's deferred mode has
 * queued.
 */
#pragma once
#include "SpriteBatch.h"
#include "graphics/ISpriteBatch.h"

namespace Zividuz::Graphics {

// The framework's sprite batch behind the batch manager's text and image batches.
class FrameworkSpriteBatch : public ISpriteBatch {
public:
    explicit FrameworkSpriteBatch(Framework::GraphicsDevice& device) : batch(device) {}

    void Begin(const Framework::BlendState& blend, const Framework::SamplerState& sampler,
               const Framework::DepthStencilState* depth, const Framework::RasterizerState& rasterizer,
               Framework::Effect* effect, const Framework::Matrix* transform) override;
    void DrawString(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                    Framework::Color color, float layerDepth) override;
    void Draw(const Framework::Texture2D& texture, Framework::Rectangle destination, Framework::Color color) override
    {
        batch.Draw(texture, destination, color);
    }
    void End() override { batch.End(); }

    // Calls made on this reference share the Begin and End state of the interface's own calls, and
    // it is valid only while this object lives.
    Framework::SpriteBatch& Batch() { return batch; }

private:
    Framework::SpriteBatch batch;
};

} // namespace Zividuz::Graphics
