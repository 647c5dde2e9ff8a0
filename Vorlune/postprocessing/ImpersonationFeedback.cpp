#include "postprocessing/ImpersonationFeedback.h"
#include "postprocessing/CentredEffect.h"
#include "postprocessing/IPostprocessingHost.h"

namespace Zividuz::Postprocessing {

ImpersonationFeedback::ImpersonationFeedback(IPostprocessingHost& engine)
    : engine(engine), level(engine, 0.0f, 1.0f), distance(engine, 0.0f, 2.5f),
      effect(ScreenPass::LoadShader(engine, shaderPath))
{
    order = Engine::PostprocessingOrder::SKILL_FEEDBACK;
    LookUpParameters();
    reloadToken = effect->SubscribeOnHotReload([this](EffectAsset&) { LookUpParameters(); });
}

void ImpersonationFeedback::LookUpParameters()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    levelParameter = parameters["Level"];
    positionParameter = parameters["Position"];
    distanceParameter = parameters["Distance"];
    screenScalerParameter = parameters["ScreenScaler"];
}

void ImpersonationFeedback::SetIsActive(bool)
{
    level.Set(0.0f);
}

void ImpersonationFeedback::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                   Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                   Framework::RenderTarget2D& destination)
{
    CentredEffect::UpdateScreenScaler(bounds, screenWidth, screenHeight, screenScalerParameter);
    level.ProcessLinear();
    if (engine.IsRecordMode())
        level.Set(0.0f);
    distance.ProcessAsymptotic();
    if (levelParameter)
        levelParameter->SetValue(level.current);
    if (distanceParameter)
        distanceParameter->SetValue(distance.current);
    if (positionParameter)
        positionParameter->SetValue(CentredEffect::ScreenPosition(engine, position));
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset());
}

void ImpersonationFeedback::DisposeManaged()
{
    ScreenPass::Release(effect, reloadToken);
}

} // namespace Zividuz::Postprocessing
