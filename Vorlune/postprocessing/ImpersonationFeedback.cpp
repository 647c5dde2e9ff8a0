/*
 * Steps the level and distance sweeps during Render and passes the distance to a shader drawn
 * around a centre. SetLevel and SetDistance write only targets.
 */
#include "postprocessing/ImpersonationFeedback.h"
#include "postprocessing/IPostprocessingHost.h"

#include "EffectParameter.h"

namespace Zividuz::Postprocessing {

ImpersonationFeedback::ImpersonationFeedback(IPostprocessingHost& engine)
    : CentredEffect(engine, shaderPath), distance(engine, 0.0f, 2.5f)
{
    order = Engine::PostprocessingOrder::SKILL_FEEDBACK;
    // Looked up here as well, because a virtual call made while the base is being constructed
    // can't reach this class's LookUpParameters.
    distanceParameter = effect->Asset().Parameters()["Distance"];
}

void ImpersonationFeedback::LookUpParameters()
{
    CentredEffect::LookUpParameters();
    distanceParameter = effect->Asset().Parameters()["Distance"];
}

void ImpersonationFeedback::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                   Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                   Framework::RenderTarget2D& destination)
{
    UpdateScreenScaler(bounds);
    level.ProcessLinear();
    // Comes after the step and before the draw, so the value just computed is discarded while
    // recording.
    if (engine.IsRecordMode())
        level.Set(0.0f);
    distance.ProcessAsymptotic();
    if (distanceParameter)
        distanceParameter->SetValue(distance.current);
    DrawCentred(device, screenBatch, bounds, source, destination);
}

} // namespace Zividuz::Postprocessing
