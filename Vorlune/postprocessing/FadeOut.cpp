/*
 * Fades the picture through a shader whose strength is a swept level. Each update saves the level
 * before advancing it, and drawing blends the saved and current values, so the fade stays smooth
 * between game steps.
 */
#include "postprocessing/FadeOut.h"
#include "postprocessing/IPostprocessingHost.h"

#include "graphics/BatchManager.h"

#include <algorithm>

namespace Zividuz::Postprocessing {

// The effect member has to stay declared before effectLevel, since members are initialized in
// declaration order and the parameter is read from the loaded shader.
FadeOut::FadeOut(IPostprocessingHost& engine)
    : engine(engine), effect(ScreenPass::LoadShader(engine, shaderPath)),
      effectLevel(effect->Asset().Parameters()["Level"]), level(engine, 0.0f, sweepSpeed)
{
    order = Engine::PostprocessingOrder::POST_LUT;
}

void FadeOut::SetLevel(float value)
{
    level.Set(std::clamp(value, 0.0f, 1.0f));
    // Matching the old level makes a jump show at once instead of being blended in.
    oldLevel = level.current;
}

void FadeOut::SetIsActive(bool)
{
    level.Set(0.0f);
}

void FadeOut::Update()
{
    oldLevel = level.current;
    level.ProcessLinearInUpdate();
}

void FadeOut::Update(const Framework::GameTime& time)
{
    oldLevel = level.current;
    level.ProcessLinear(time);
}

void FadeOut::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                     Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination)
{
    if (effectLevel)
        effectLevel->SetValue(DrawnLevel());
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset());
}

bool FadeOut::RenderUnlessIdentity(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                   Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                   Framework::RenderTarget2D& destination)
{
    // Tests the blended level: after a step from 0.2 to 0, a lerp of 0.5 still draws 0.1.
    if (DrawnLevel() <= 0.0f)
        return false;
    Render(device, screenBatch, bounds, source, destination);
    return true;
}

float FadeOut::DrawnLevel() const
{
    const Graphics::BatchManager* batches = engine.Batches();
    // Going from 0.4 to 0.5 with a lerp of 0.25 draws 0.425.
    if (engine.IsLoaded() && batches)
        return oldLevel + (level.current - oldLevel) * batches->lerp;
    return level.current;
}

void FadeOut::DisposeManaged()
{
    ScreenPass::Release(effect);
}

} // namespace Zividuz::Postprocessing
