#include "graphics/IBatches.h"

#include "engine/camera/Camera.h"
#include "graphics/sprites/Sprite.h"

namespace Zividuz::Engine {

void IBatches::DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour)
{
    sprite.Draw(position, colour);
}

void IBatches::UpdateRenderData(const Camera& camera, float lerp, double time, Framework::TimeSpan frameTime)
{
    UpdateRenderData(camera.DisplayPosition(), lerp, time, frameTime);
}

} // namespace Zividuz::Engine
