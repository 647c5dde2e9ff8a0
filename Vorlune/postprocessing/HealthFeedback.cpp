/*
 * Eases a shown level toward a requested one and hands it, with the death and armour values, to
 * the shader that Render draws through. SetLevel only records a request, so Update has to run
 * before the shader sees it.
 */
#include "postprocessing/HealthFeedback.h"

#include <algorithm>

namespace Zividuz::Postprocessing {

HealthFeedback::HealthFeedback(IPostprocessingHost& engine)
    : effect(ScreenPass::LoadShader(engine, shaderPath)), effectLevel(effect->Asset().Parameters()["Level"]),
      color(effect->Asset().Parameters()["Color"]), deadLevel(effect->Asset().Parameters()["Dead"])
{
    order = Engine::PostprocessingOrder::PRE_LUT;
    if (effectLevel)
        effectLevel->SetValue(level);
    if (deadLevel)
        deadLevel->SetValue(Dead);
}

void HealthFeedback::SetLevel(float x)
{
    levelNow = std::max(levelNow, level);
    level = x;
}

void HealthFeedback::Update()
{
    // Closes a twentieth of the gap per call: with a request of 1, 0 becomes 0.05 and then 0.0975.
    levelNow += (level - levelNow) * 0.05f;
    if (effectLevel)
        effectLevel->SetValue(levelNow);
    if (deadLevel)
        deadLevel->SetValue(Dead);
    // Armor scales the green part: 0 gives (1, 0, 0) and 1 gives (1, 0.5, 0).
    if (color)
        color->SetValue(Framework::Vector3(1.0f, 0.5f * Armor, 0.0f));
}

void HealthFeedback::SetIsActive(bool)
{
    levelNow = 0.0f;
    Dead = 0.0f;
}

void HealthFeedback::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                            Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                            Framework::RenderTarget2D& destination)
{
    ScreenPass::Draw(device, screenBatch, bounds, source, destination, &effect->Asset());
}

void HealthFeedback::DisposeManaged()
{
    ScreenPass::Release(effect);
}

} // namespace Zividuz::Postprocessing
