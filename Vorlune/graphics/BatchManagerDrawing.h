#pragma once
// The batch manager as the glyphed strings and the performance graph draw through it.
#include "engine/IGraphBatches.h"
#include "graphics/BatchManager.h"
#include "graphics/IGlyphBatches.h"

namespace Zividuz::Graphics {

class BatchManagerDrawing : public Engine::IGlyphBatches, public Engine::IGraphBatches {
public:
    explicit BatchManagerDrawing(BatchManager& batches) : batches(batches) {}

    void DrawSprite(const Sprite& sprite, Framework::Vector2 position, Framework::Vector2 size,
                    Framework::Color colour) override
    {
        sprite.Draw(position, colour, size);
    }
    void DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                  Framework::Color colour) override
    {
        batches.DrawText(font, text, position, colour);
    }
    void BeginPixel() override { batches.BeginPixel(); }
    void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colour) override
    {
        batches.Pixels().PutLine(a, b, colour);
    }
    void EndPixel() override { batches.EndPixel(); }

private:
    BatchManager& batches;
};

} // namespace Zividuz::Graphics
