#pragma once
#include "Color.h"
#include "Rectangle.h"
#include "Vector2.h"

#include <string_view>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Graphics {
class FastSpriteBatch;
}

namespace Zividuz::Engine {

// What the host calls of the batch manager while it draws a frame, and the fast sprite batch
// its sprite sheets draw through.
class IBatches {
public:
    virtual ~IBatches() = default;
    // Null when the batches have none (sheets then load without their page slot).
    virtual Graphics::FastSpriteBatch* FastSprites() { return nullptr; }
    virtual void ResetLayers() = 0;
    virtual void SetFrame(double time, float elapsed, float lerp, Framework::Rectangle pixels) = 0;
    virtual void UpdateRenderTargetMatrix() = 0;
    // Fail with "Too many layer stack levels." and "Too many EndLayer calls.".
    virtual void BeginLayer(int layer) = 0;
    virtual void EndLayer() = 0;
    virtual void BeginText() = 0;
    virtual void EndText() = 0;
    virtual void DrawText(const Framework::SpriteFont* font, Framework::Vector2 position, std::string_view text,
                          Framework::Color colour) = 0;
};

} // namespace Zividuz::Engine
