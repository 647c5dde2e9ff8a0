#pragma once
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"

namespace Zividuz::Graphics {

// The device side of the batches: everything that touches the graphics device when a queue is
// drawn. The batches decide when and what to draw; DeviceBatchRenderer draws it, test doubles
// record it.
class BatchRenderer {
public:
    virtual ~BatchRenderer() = default;
    // The sheet's queue: one indexed triangle-list draw per pass of its effect.
    virtual void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) = 0;
    // The pixel batch's queue: one line-list draw per pass of its effect.
    virtual void DrawLines(const PixelBatch& batch) = 0;
};

} // namespace Zividuz::Graphics
