#include "postprocessing/CentredEffect.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/camera/Camera.h"

#include "EffectParameter.h"

namespace Zividuz::Postprocessing::CentredEffect {

void UpdateScreenScaler(Framework::Rectangle bounds, int& screenWidth, int& screenHeight,
                        Framework::EffectParameter* screenScaler)
{
    if (bounds.Width == screenWidth && bounds.Height == screenHeight)
        return;
    screenWidth = bounds.Width;
    screenHeight = bounds.Height;
    if (screenScaler)
        screenScaler->SetValue(Framework::Vector2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)));
}

Framework::Vector2 ScreenPosition(IPostprocessingHost& engine, Framework::Vector2 position)
{
    const Engine::Camera* camera = engine.Camera();
    if (!camera)
        return position;
    const Framework::Point at = camera->DisplayPosition();
    return {position.X - static_cast<float>(at.X), position.Y - static_cast<float>(at.Y)};
}

} // namespace Zividuz::Postprocessing::CentredEffect
