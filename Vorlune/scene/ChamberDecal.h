#pragma once
#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"

#include "Color.h"
#include "Vector2.h"

#include <string>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Graphics {
class Sprite;
}

namespace Zividuz::Scene {

// A sprite placed on a chamber's walls: its four turned corners and their box.
struct ChamberDecal {
    ChamberDecal() = default;
    // rect holds the centre and the size; without a game the sprite is not looked up (and so
    // autoSize keeps the rectangle's size).
    ChamberDecal(Engine::GameSystem* game, std::string sprite, Framework::Color color, Engine::FloatRect rect,
                 Framework::Vector2 rotation, bool autoSize);
    // An unknown collection name is a lookup error.
    void LoadSprite(Engine::GameSystem* game);

    std::string sprite;
    Framework::Color color{0, 0, 0, 0};
    Framework::Vector2 a, b, c, d;
    Engine::AABB aabb;
    Graphics::Sprite* loadedSprite = nullptr; // the sprite table's
};

} // namespace Zividuz::Scene
