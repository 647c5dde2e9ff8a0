#pragma once
#include "graphics/BatchRenderer.h"

namespace Framework {
class GraphicsDevice;
}

namespace Zividuz::Graphics {

// Draws the batches' queues on the graphics device: the queue's effect with its matrix (and,
// for sheets, its texture), culling off with the scissor test, and depth tested.
class DeviceBatchRenderer : public BatchRenderer {
public:
    explicit DeviceBatchRenderer(Framework::GraphicsDevice& device) : device(device) {}

    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override;
    void DrawLines(const PixelBatch& batch) override;

private:
    Framework::GraphicsDevice& device;
};

} // namespace Zividuz::Graphics
