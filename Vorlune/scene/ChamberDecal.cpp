/*
 * Computes the corners of a turned sprite rectangle and the box around them, once, in the
 * constructor. The sprite is looked up first because its size may replace the rectangle's.
 */
#include "scene/ChamberDecal.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include <limits>

namespace Zividuz::Scene {

ChamberDecal::ChamberDecal(Engine::GameSystem* game, std::string spriteName, Framework::Color tint,
                           Engine::FloatRect rect, Framework::Vector2 rotation, bool autoSize)
    : sprite(std::move(spriteName)), color(tint)
{
    LoadSprite(game);
    if (autoSize && loadedSprite)
        rect.size = Framework::Vector2(loadedSprite->Width(), loadedSprite->Height());
    const Framework::Vector2 centre = rect.position;
    const float hw = rect.size.X / 2, hh = rect.size.Y / 2;
    // The rotation is a cosine and sine pair: (1, 0) leaves the rectangle upright, (0, 1) takes
    // the offset (-hw, -hh) to (hh, -hw). A vector that is not of unit length also scales the
    // decal.
    const auto corner = [&](float u, float v) {
        return Framework::Vector2(centre.X + u * rotation.X - v * rotation.Y, centre.Y + u * rotation.Y + v * rotation.X);
    };
    a = corner(-hw, -hh);
    b = corner(hw, -hh);
    c = corner(hw, hh);
    d = corner(-hw, hh);
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first finite corner sets both its minimum and its maximum.
    aabb = Engine::AABB(infinity, infinity, -infinity, -infinity);
    for (const Framework::Vector2 p : {a, b, c, d})
        aabb.UpdateIteration(p.X, p.Y);
}

void ChamberDecal::LoadSprite(Engine::GameSystem* game)
{
    Graphics::SpritesheetContainer* sprites = game ? game->Engine().Sprites() : nullptr;
    loadedSprite = sprites ? &(*sprites)[sprite][0] : nullptr;
}

} // namespace Zividuz::Scene
