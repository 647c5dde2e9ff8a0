#pragma once
// The level's title: the logo with its static flares, drawn at one position.
#include "Vector2.h"

namespace Zividuz::Engine {
class IEngine;
}
namespace Zividuz::Graphics {
class FastSpriteBatch;
class Sprite;
class SpritesheetContainer;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay {

class GameLogo {
public:
    // Looks the four "Menu" sprites up; a missing one fails with KeyNotFoundException naming it.
    explicit GameLogo(Engine::IEngine& engine);
    explicit GameLogo(const Graphics::SpritesheetContainer& sprites);

    // Into the open fast sprite batch, all four at `position` (each by its own pivot): the logo
    // breathes by ±3 % with pulse (-1..1), the flares by ±20 %, the core stays; alpha (0..1)
    // scales all four channels of each (premultiplied).
    void Draw(Graphics::FastSpriteBatch& batches, Framework::Vector2 position, float pulse, float alpha) const;

    const Graphics::Sprite& logo;
    const Graphics::Sprite& staticFlare;
    const Graphics::Sprite& staticFlareTail;
    const Graphics::Sprite& staticFlareCore;
};

} // namespace Zividuz::Gameplay
