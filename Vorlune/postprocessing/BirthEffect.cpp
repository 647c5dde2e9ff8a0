#include "postprocessing/BirthEffect.h"
#include "postprocessing/CentredEffect.h"
#include "postprocessing/IPostprocessingHost.h"

namespace Zividuz::Postprocessing {

BirthEffect::BirthEffect(IPostprocessingHost& engine)
    : engine(engine), level(engine, 0.0f, 1.0f), effect(ScreenPass::LoadShader(engine, shaderPath))
{
    order = Engine::PostprocessingOrder::POST_LUT;
    LookUpParameters();
    reloadToken = effect->SubscribeOnHotReload([this](EffectAsset&) { LookUpParameters(); });
}

void BirthEffect::LookUpParameters()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    levelParameter = parameters["Level"];
    positionParameter = parameters["Position"];
    screenScalerParameter = parameters["ScreenScaler"];
}

void BirthEffect::SetLevel(float x)
{
    level.target = x;
    if (x > level.current)
        level.current = x;
}

bool BirthEffect::IsActive() const
{
    return (level.current > 0.01f || level.target > 0.01f) && !engine.IsEditor();
}

void BirthEffect::SetIsActive(bool)
{
    level.Set(0.0f);
}

void BirthEffect::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                         Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                         Framework::RenderTarget2D& destination)
{
    CentredEffect::UpdateScreenScaler(bounds, screenWidth, screenHeight, screenScalerParameter);
    level.ProcessLinear();
    if (levelParameter)
        levelParameter->SetValue(level.current);
    if (positionParameter)
        positionParameter->SetValue(CentredEffect::ScreenPosition(engine, position));
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset());
}

void BirthEffect::DisposeManaged()
{
    ScreenPass::Release(effect, reloadToken);
}

} // namespace Zividuz::Postprocessing
