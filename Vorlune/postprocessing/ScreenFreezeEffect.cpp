/*
 * Copies the low-resolution screen's current buffer into a target of the host's pixel size, then
 * draws that copy in place of the live picture. Switching on only raises a request;
 * CaptureScreenshotIfNeeded serves it, and IsActive turns true once a capture has succeeded. A
 * change of resolution drops the buffer together with its picture.
 */
#include "postprocessing/ScreenFreezeEffect.h"
#include "postprocessing/IPostprocessingHost.h"
#include "postprocessing/ScreenPass.h"

#include "engine/display/LowResScreen.h"
#include "graphics/BatchManager.h"

#include "GraphicsDevice.h"

namespace Zividuz::Postprocessing {

ScreenFreezeEffect::ScreenFreezeEffect(IPostprocessingHost& engine) : engine(engine)
{
    order = Engine::PostprocessingOrder::POST_LUT;
    UpdateRenderTargetResolutions();
}

void ScreenFreezeEffect::UpdateRenderTargetResolutions()
{
    const int w = engine.PixelWidth();
    const int h = engine.PixelHeight();
    // An unchanged size returns early, which keeps the present capture valid.
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    bufferIsInvalid = true;
    fullscreenBuffer.reset();
    // With a zero size no buffer is made, and the other methods treat that as nothing to show.
    // PreserveContents matters because one capture is drawn over many frames while other targets
    // are bound in between.
    if (w > 0 && h > 0)
        fullscreenBuffer = std::make_unique<Framework::RenderTarget2D>(
            engine.GraphicsDevice(), w, h, false, Framework::SurfaceFormat::Color, Framework::DepthFormat::Depth16, 0,
            Framework::RenderTargetUsage::PreserveContents);
}

void ScreenFreezeEffect::SetIsActive(bool value)
{
    if (value == isActive)
        return;
    isActive = value;
    // Switching off also cancels a capture that is still pending.
    needToCaptureLastBuffer = value;
}

void ScreenFreezeEffect::CaptureScreenshotIfNeeded()
{
    if (!needToCaptureLastBuffer)
        return;
    CaptureLastBuffer();
    needToCaptureLastBuffer = false;
}

void ScreenFreezeEffect::CaptureLastBuffer()
{
    Graphics::BatchManager* batches = engine.Batches();
    Engine::LowResScreen* screen = engine.Screen();
    // Checked before the target is bound, so an early return leaves the device and bufferIsInvalid
    // as they were.
    if (!fullscreenBuffer || !batches || !screen || !screen->CurrentBuffer())
        return;
    Framework::GraphicsDevice& device = engine.GraphicsDevice();
    device.SetRenderTarget(fullscreenBuffer.get());
    device.Clear(Framework::Color::Transparent());
    batches->BeginSprite(Framework::SamplerState::PointWrap(), nullptr);
    batches->SpriteBatch().Draw(*screen->CurrentBuffer(), Framework::Rectangle(0, 0, width, height),
                                Framework::Color::White());
    batches->EndSprite();
    // The buffer is unbound before it counts as valid, since it is drawn from afterwards.
    device.SetRenderTarget(nullptr);
    bufferIsInvalid = false;
}

void ScreenFreezeEffect::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                Framework::Rectangle bounds, Framework::RenderTarget2D&,
                                Framework::RenderTarget2D& destination)
{
    if (!fullscreenBuffer)
        return;
    ScreenPass::Draw(device, screenBatch, bounds, *fullscreenBuffer, destination, nullptr);
}

void ScreenFreezeEffect::ManualRender(Graphics::BatchManager& batches, Framework::Color color)
{
    // IsActive is true only while a buffer exists, which the draw below dereferences.
    if (!IsActive())
        return;
    batches.BeginSprite(Framework::SamplerState::PointWrap(), nullptr);
    batches.SpriteBatch().Draw(*fullscreenBuffer, Framework::Rectangle(0, 0, width, height), color);
    batches.EndSprite();
}

void ScreenFreezeEffect::DisposeManaged()
{
    fullscreenBuffer.reset();
}

} // namespace Zividuz::Postprocessing
