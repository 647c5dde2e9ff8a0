/*
 * Holds the common part of effects drawn around a point in the world. The constructor loads the
 * shader and caches its parameters, and a reload callback refreshes them. For each draw,
 * DrawCentred sends the current level and the centre relative to the camera, then passes the
 * picture through the shader. The picture's size travels separately through UpdateScreenScaler,
 * which a derived effect has to call itself.
 */
#include "postprocessing/CentredEffect.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/camera/Camera.h"

#include "EffectParameter.h"

namespace Zividuz::Postprocessing {

CentredEffect::CentredEffect(IPostprocessingHost& engine, std::string_view shaderPath)
    : engine(engine), level(engine, 0.0f, 1.0f), effect(ScreenPass::LoadShader(engine, shaderPath))
{
    // A virtual call from a base constructor cannot reach the derived override, so a derived
    // effect must look up its own parameters in its own constructor.
    CentredEffect::LookUpParameters();
    // Runs only once the derived effect is whole, so its own parameters are looked up too.
    reloadToken = effect->SubscribeOnHotReload([this](EffectAsset&) { LookUpParameters(); });
}

void CentredEffect::LookUpParameters()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    levelParameter = parameters["Level"];
    positionParameter = parameters["Position"];
    screenScalerParameter = parameters["ScreenScaler"];
}

void CentredEffect::SetIsActive(bool)
{
    level.Set(0.0f);
}

void CentredEffect::UpdateScreenScaler(Framework::Rectangle bounds)
{
    if (bounds.Width == screenWidth && bounds.Height == screenHeight)
        return;
    screenWidth = bounds.Width;
    screenHeight = bounds.Height;
    if (screenScalerParameter)
        screenScalerParameter->SetValue(
            Framework::Vector2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)));
}

// With the centre at (500, 300) and the camera at (420, 200), the shader receives (80, 100).
Framework::Vector2 CentredEffect::ScreenPosition() const
{
    const Engine::Camera* camera = engine.Camera();
    if (!camera)
        return position;
    const Framework::Point at = camera->DisplayPosition();
    return {position.X - static_cast<float>(at.X), position.Y - static_cast<float>(at.Y)};
}

void CentredEffect::DrawCentred(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                Framework::RenderTarget2D& destination)
{
    if (levelParameter)
        levelParameter->SetValue(level.current);
    if (positionParameter)
        positionParameter->SetValue(ScreenPosition());
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset());
}

void CentredEffect::DisposeManaged()
{
    ScreenPass::Release(effect, reloadToken);
}

} // namespace Zividuz::Postprocessing
