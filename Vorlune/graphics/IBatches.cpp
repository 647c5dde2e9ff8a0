/*
 * Default sprite drawing that forwards position and colour to the sprite, using no batch state.
 */
#include "graphics/IBatches.h"

#include "graphics/sprites/Sprite.h"

namespace Zividuz::Engine {

void IBatches::DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour)
{
    sprite.Draw(position, colour);
}

} // namespace Zividuz::Engine
