/*
 * Lets glyphed strings draw sprites and text through one interface. Text goes to the batch
 * manager, while a sprite draws itself and does not use the reference held here.
 */
#pragma once
// The batch manager as the glyphed strings draw through it.
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/IGlyphBatches.h"
#include "graphics/sprites/Sprite.h"

namespace Zividuz::Graphics {

class BatchManagerDrawing : public Engine::IGlyphBatches {
public:
    explicit BatchManagerDrawing(BatchManager& batches) : batches(batches) {}

    void DrawSprite(const Sprite& sprite, Framework::Vector2 position, Framework::Vector2 size,
                    Framework::Color colour) override
    {
        // Colour and size swap places between the two calls.
        sprite.Draw(position, colour, size);
    }
    void DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                  Framework::Color colour) override
    {
        batches.DrawText(font, text, position, colour);
    }

private:
    // Not owned; the batch manager must outlive this object.
    BatchManager& batches;
};

} // namespace Zividuz::Graphics
