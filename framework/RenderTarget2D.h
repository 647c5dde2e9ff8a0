#pragma once
#include "Texture2D.h"

namespace Framework {

// A texture the device can draw into. Its row 0 is the top of what was drawn, as for any
// texture, so it can be drawn again the same way up.
class RenderTarget2D : public Texture2D {
public:
    RenderTarget2D(GraphicsDevice& device, int width, int height, bool mipmap = false,
                   SurfaceFormat format = SurfaceFormat::Color, DepthFormat depth = DepthFormat::None,
                   int multiSampleCount = 0, RenderTargetUsage usage = RenderTargetUsage::DiscardContents);
    ~RenderTarget2D() override;

    DepthFormat DepthStencilFormat() const { return depthFormat; }
    RenderTargetUsage Usage() const { return usage; }
    int MultiSampleCount() const { return multiSampleCount; }
    uint32_t DepthRenderbuffer() const { return depthBuffer; }

protected:
    void ReleaseGL() override;

private:
    DepthFormat depthFormat;
    int multiSampleCount;
    RenderTargetUsage usage;
    uint32_t depthBuffer = 0;
};

// One entry of SetRenderTargets.
struct RenderTargetBinding {
    RenderTarget2D* RenderTarget = nullptr;
    friend bool operator==(const RenderTargetBinding&, const RenderTargetBinding&) = default;
};

} // namespace Framework
