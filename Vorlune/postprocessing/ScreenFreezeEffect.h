#pragma once
// Holds a captured picture on screen, for pauses and transitions.
#include "engine/display/PostprocessingEffect.h"
#include "engine/services/IScreenFreezeEffect.h"

#include "Color.h"
#include "RenderTarget2D.h"

#include <memory>

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Postprocessing {

class IPostprocessingHost;

class ScreenFreezeEffect final : public Engine::PostprocessingEffect, public Engine::IScreenFreezeEffect {
public:
    explicit ScreenFreezeEffect(IPostprocessingHost& engine);

    // A new pixel resolution makes a new buffer, which counts as not captured.
    void UpdateRenderTargetResolutions();

    // Only once the buffer holds a capture made since its creation.
    bool IsActive() const override { return fullscreenBuffer && !bufferIsInvalid && isActive; }
    // Switching on asks for one capture.
    void SetIsActive(bool value) override;
    void SwitchOff() override { SetIsActive(false); }

    // The screen's current buffer into the frozen picture, through the batch manager, once
    // for each switch on: a picture taken again every frame would hold its own tint.
    void CaptureScreenshotIfNeeded();

    // The frozen picture replaces the live one: `source` is not read.
    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;
    // The frozen picture inside the world's own drawing, while active.
    void ManualRender(Graphics::BatchManager& batches, Framework::Color color);

    Framework::RenderTarget2D* Buffer() const { return fullscreenBuffer.get(); }
    bool NeedsCapture() const { return needToCaptureLastBuffer; }

protected:
    void DisposeManaged() override;

private:
    void CaptureLastBuffer();

    int width = 0;
    int height = 0;
    IPostprocessingHost& engine;
    std::unique_ptr<Framework::RenderTarget2D> fullscreenBuffer;
    bool bufferIsInvalid = true;
    bool needToCaptureLastBuffer = false;
    bool isActive = false;
};

} // namespace Zividuz::Postprocessing
