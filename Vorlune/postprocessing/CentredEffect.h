#pragma once
// What the two effects centred on a world position share.
#include "Rectangle.h"
#include "Vector2.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class IPostprocessingHost;

namespace CentredEffect {

// "ScreenScaler" only when the picture's size changed since the last call.
void UpdateScreenScaler(Framework::Rectangle bounds, int& screenWidth, int& screenHeight,
                        Framework::EffectParameter* screenScaler);
// The world position in picture pixels: minus the camera's whole-pixel display position
// (none without a camera).
Framework::Vector2 ScreenPosition(IPostprocessingHost& engine, Framework::Vector2 position);

} // namespace CentredEffect

} // namespace Zividuz::Postprocessing
