/*
 * Runs a screen pass whose strength jumps up and sinks back: SetLevel sets the goal, and Render
 * moves the level before drawing with it.
 */
#include "postprocessing/BirthEffect.h"
#include "postprocessing/IPostprocessingHost.h"

namespace Zividuz::Postprocessing {

BirthEffect::BirthEffect(IPostprocessingHost& engine) : CentredEffect(engine, shaderPath)
{
    order = Engine::PostprocessingOrder::POST_LUT;
}

void BirthEffect::SetLevel(float x)
{
    level.target = x;
    if (x > level.current)
        level.current = x;
}

bool BirthEffect::IsActive() const
{
    // Both values must be down to 0.01 before the pass stops, so a fade toward zero is not cut
    // short.
    return (level.current > 0.01f || level.target > 0.01f) && !engine.IsEditor();
}

void BirthEffect::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                         Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                         Framework::RenderTarget2D& destination)
{
    UpdateScreenScaler(bounds);
    level.ProcessLinear();
    DrawCentred(device, screenBatch, bounds, source, destination);
}

} // namespace Zividuz::Postprocessing
