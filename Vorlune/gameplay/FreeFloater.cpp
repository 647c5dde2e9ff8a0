/*
 * Moves a point by the held keys and gives the camera a box and a blended position to follow.
 */
#include "gameplay/FreeFloater.h"

#include "engine/objects/Interface.h"

namespace Zividuz::Gameplay {

FreeFloater::FreeFloater(const Framework::KeyboardState& keyboard)
    : GameObject(Engine::Interface::FOLLOWABLE), keyboard(keyboard)
{
}

void FreeFloater::Update()
{
    using Framework::Keys;
    // Must be saved before the keys move the point, because _Followable_Position blends from
    // oldPosition to position.
    oldPosition = position;
    float distance = step;
    if (keyboard.IsKeyDown(Keys::LeftShift) || keyboard.IsKeyDown(Keys::RightShift))
        distance *= 2.0f;
    if (keyboard.IsKeyDown(Keys::LeftControl) || keyboard.IsKeyDown(Keys::RightControl))
        distance *= 0.5f;
    if (keyboard.IsKeyDown(Keys::A))
        position.X -= distance;
    if (keyboard.IsKeyDown(Keys::D))
        position.X += distance;
    if (keyboard.IsKeyDown(Keys::W))
        position.Y -= distance;
    if (keyboard.IsKeyDown(Keys::S))
        position.Y += distance;
    // Rebuilt from the moved point, 32 pixels on a side; SetPosition leaves it unchanged until the
    // next Update.
    aabb = Engine::AABB(position.X - halfSize, position.Y - halfSize, position.X + halfSize, position.Y + halfSize);
}

} // namespace Zividuz::Gameplay
