#pragma once

namespace Zividuz::Engine {

class PostprocessingEffect;

// The low-resolution screen buffers with their post-processing stages and the final scaling,
// as the host draws a frame through them.
class IScreen {
public:
    virtual ~IScreen() = default;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // Starts a frame in the first buffer.
    virtual void Begin() = 0;
    // Opaque black over the current buffer.
    virtual void ClearToBlack() = 0;
    virtual void RenderPreUIPostprocessing() = 0;
    virtual void SchedulePostprocessingEffect(PostprocessingEffect& effect) = 0;
    virtual void RenderPostprocessing() = 0;
    // Scales the picture to the window.
    virtual void End() = 0;
    virtual void ClearPostprocessing() = 0;
};

} // namespace Zividuz::Engine
