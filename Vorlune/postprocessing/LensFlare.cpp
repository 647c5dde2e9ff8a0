/*
 * Draws the picture through a shader steered by two parameters. The setters write straight to
 * those parameters and keep no copy of the values, and EffectReload refreshes the pointers they
 * use.
 */
#include "postprocessing/LensFlare.h"

namespace Zividuz::Postprocessing {

LensFlare::LensFlare(IPostprocessingHost& engine) : effect(ScreenPass::LoadShader(engine, shaderPath))
{
    reloadToken = effect->SubscribeOnHotReload([this](EffectAsset&) { EffectReload(); });
    EffectReload();
}

void LensFlare::EffectReload()
{
    cameraParameter = effect->Asset().Parameters()["CameraPosition"];
    amountParameter = effect->Asset().Parameters()["Amount"];
}

void LensFlare::SetCameraPosition(Framework::Vector2 camera)
{
    if (cameraParameter)
        cameraParameter->SetValue(camera);
}

void LensFlare::SetAmount(float t)
{
    if (amountParameter)
        amountParameter->SetValue(t);
}

void LensFlare::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                       Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                       Framework::RenderTarget2D& destination)
{
    // Point wrap replaces the clamp that Draw uses by default, so coordinates past an edge repeat
    // the picture.
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset(),
                     Framework::SamplerState::PointWrap());
}

void LensFlare::DisposeManaged()
{
    // The token goes along so that the callback, which captures this, is dropped before the asset.
    ScreenPass::Release(effect, reloadToken);
}

} // namespace Zividuz::Postprocessing
