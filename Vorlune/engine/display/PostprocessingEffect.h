#pragma once
// A full-screen effect: draws a new picture from the current screen buffer into the other one.
#include "engine/objects/DisposableResource.h"
#include "engine/display/PostprocessingOrder.h"
#include "Rectangle.h"

namespace Framework {
class GraphicsDevice;
class RenderTarget2D;
class SpriteBatch;
} // namespace Framework

namespace Zividuz::Engine {

class PostprocessingEffect : public DisposableResource {
public:
    PostprocessingOrder order = PostprocessingOrder::PRE_LUT;

    // Whether the effect wants to run; the screen schedules only active effects.
    virtual bool IsActive() const = 0;
    virtual void SetIsActive(bool value) = 0;
    // `bounds` is the pixel picture (0, 0, pixel width, pixel height).
    virtual void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                        Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                        Framework::RenderTarget2D& destination) = 0;
    // What the screen calls: false when the effect was the identity this frame and drew
    // nothing, so that the source stays the picture and no copy is made.
    virtual bool RenderUnlessIdentity(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                      Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                      Framework::RenderTarget2D& destination)
    {
        Render(device, screenBatch, bounds, source, destination);
        return true;
    }
};

} // namespace Zividuz::Engine
