/*
 * Owns the grading shader and its two textures and draws the picture through them. EffectReload
 * looks up the parameter pointers at construction and again after each reload of the shader, and
 * the setters write through whichever pointers exist. The textures and the dither multiplier are
 * also kept as members, so that a reload can send them to the fresh parameters. The camera angle
 * is stored by SetCameraOffset and reaches the shader only in Render.
 */
#include "postprocessing/LUT.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/display/LowResScreen.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/VorluneVector2Extensions.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "SpriteBatch.h"

#include <cmath>

namespace Zividuz::Postprocessing {

LUT::LUT(IPostprocessingHost& engine) : effect(ScreenPass::LoadShader(engine, shaderPath)), engine(engine)
{
    order = Engine::PostprocessingOrder::LUT;
    // The callback captures this, so the token is kept and DisposeManaged gives it back.
    effectToken = effect->SubscribeOnHotReload([this](EffectAsset&) { EffectReload(); });
    // Has to come before SetPixelResolution, which writes through the pointer found here.
    EffectReload();
    SetPixelResolution(engine.PixelWidth(), engine.PixelHeight());
}

void LUT::EffectReload()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    lutParameter = parameters["LUT"];
    ditherMulParameter = parameters["DitherMultiplier"];
    ditherParameter = parameters["Dither"];
    normalParameter = parameters["Normal"];
    cameraOffset = parameters["CameraOffset"];
    // Textures set before a reload are bound again, since the parameters were just looked up anew.
    if (texture && lutParameter)
        lutParameter->SetValue(&texture->Asset());
    if (ditherTexture && ditherParameter)
        ditherParameter->SetValue(&ditherTexture->Asset());
    if (ditherMulParameter)
        ditherMulParameter->SetValue(ditherMul);
}

void LUT::SetPixelResolution(int pixelWidth, int pixelHeight)
{
    // A quarter of the size is the number of 4-pixel tiles across the picture: 320 × 180 gives 80
    // × 45.
    ditherMul = Framework::Vector2(static_cast<float>(pixelWidth) * 0.25f, static_cast<float>(pixelHeight) * 0.25f);
    if (ditherMulParameter)
        ditherMulParameter->SetValue(ditherMul);
}

void LUT::Release(TextureAssetPtr& asset, TextureAsset::Token& token)
{
    // An empty slot is left alone, so the first SetTexture and a repeated release both pass
    // through here without effect.
    if (!asset)
        return;
    if (token)
        asset->UnsubscribeOnHotReload(token);
    token = 0;
    asset->Dispose();
    asset.reset();
}

void LUT::SetTexture(TextureAssetPtr asset)
{
    Release(texture, textureToken);
    texture = std::move(asset);
    if (!texture)
        return;
    if (lutParameter)
        lutParameter->SetValue(&texture->Asset());
    // Follows reloads of this texture; the next SetTexture drops the subscription through its
    // token.
    textureToken = texture->SubscribeOnHotReload([this](TextureAsset& reloaded) {
        if (lutParameter)
            lutParameter->SetValue(&reloaded.Asset());
    });
}

void LUT::SetDitherTexture(TextureAssetPtr asset)
{
    Release(ditherTexture, ditherToken);
    ditherTexture = std::move(asset);
    if (!ditherTexture)
        throw Engine::ArgumentException("asset", "A dither texture is required.");
    // The size is checked before the parameter and the subscription are touched, so a wrong
    // texture gets neither.
    const Framework::Texture2D& dither = ditherTexture->Asset();
    if (dither.Width() != ditherWidth || dither.Height() != ditherWidth)
        throw Engine::ArgumentException("", "Wrong dither texture's dimensions. Expected " + std::to_string(ditherWidth) +
                                                "x" + std::to_string(ditherWidth) + ", got " +
                                                std::to_string(dither.Width()) + "x" + std::to_string(dither.Height()) +
                                                ".");
    if (ditherParameter)
        ditherParameter->SetValue(&dither);
    ditherToken = ditherTexture->SubscribeOnHotReload([this](TextureAsset& reloaded) {
        if (ditherParameter)
            ditherParameter->SetValue(&reloaded.Asset());
    });
}

void LUT::SetCameraOffset(Framework::Point offset, float angle)
{
    cameraAngle = -angle;
    const Engine::LowResScreen* screen = engine.Screen();
    const int w = screen ? screen->PixelWidth() : engine.PixelWidth();
    const int h = screen ? screen->PixelHeight() : engine.PixelHeight();
    // The mask keeps 0 to 3 for negative offsets too: -1 gives 3, as 7 does, and on a width of 320
    // that becomes 3/320. The size tests keep the division from meeting zero.
    if (cameraOffset && w > 0 && h > 0)
        cameraOffset->SetValue(Framework::Vector2(static_cast<float>(offset.X & 3) / static_cast<float>(w),
                                                  static_cast<float>(offset.Y & 3) / static_cast<float>(h)));
}

void LUT::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                 Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination)
{
    device.SetRenderTarget(&destination);
    device.Clear(Framework::Color::Transparent());
    // Begin takes one sampler, for the drawn picture, so slots 1 and 2 are set on the device
    // itself.
    device.SamplerStates()[1] = Framework::SamplerState::PointClamp();
    device.SamplerStates()[2] = Framework::SamplerState::PointWrap();
    if (normalParameter) {
        const double angle = cameraAngle;
        // Turns the stored, negated angle into a direction: 0 gives (1, 0).
        normalParameter->SetValue(Engine::VorluneVector2Extensions::SafeNormalize(
            {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))}));
    }
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                      &Framework::SamplerState::PointWrap(), nullptr, nullptr, &effect->Asset());
    screenBatch.Draw(source, bounds, Framework::Color::White());
    screenBatch.End();
}

void LUT::DisposeManaged()
{
    ScreenPass::Release(effect, effectToken);
    Release(texture, textureToken);
    Release(ditherTexture, ditherToken);
}

} // namespace Zividuz::Postprocessing
