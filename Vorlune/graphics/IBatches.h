#pragma once
#include "Color.h"
#include "graphics/IGraphBatches.h"
#include "Point.h"
#include "Rectangle.h"
#include "TimeSpan.h"
#include "Vector2.h"

#include <string_view>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Graphics {
class FastSpriteBatch;
class Sprite;
}

namespace Zividuz::Engine {

// What the host calls of the batch manager while it draws a frame (with the performance
// graph's lines and labels), and the fast sprite batch its sprite sheets draw through. The
// batch manager implements it; tests use recording doubles.
class IBatches : public IGraphBatches {
public:
    virtual ~IBatches() = default;
    // Null when the batches have none (sheets then load without their page slot).
    virtual Graphics::FastSpriteBatch* FastSprites() { return nullptr; }
    // Resets the layer depths at the start of a frame's drawing.
    virtual void CleanUp() = 0;
    virtual void UpdateRenderData(Framework::Point position, float lerp, double time, Framework::TimeSpan frameTime) = 0;
    // The scissor rectangle of every later Begin.
    virtual void SetViewport(const Framework::Rectangle& rectangle) = 0;
    virtual void UpdateRenderTargetMatrix() = 0;
    // Fail with "Too many layer stack levels." and "Too many EndLayer calls.".
    virtual void BeginLayer(int layer) = 0;
    virtual void EndLayer() = 0;
    virtual void BeginText() = 0;
    virtual void EndText() = 0;
    // The fast sprite batch that sheet sprites draw through, begun and ended around DrawSprite.
    virtual void BeginSprites() {}
    virtual void EndSprites() {}
    virtual void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour);
    // Fails when a batch was left open.
    virtual void ValidateFrameEnd() = 0;
};

} // namespace Zividuz::Engine
