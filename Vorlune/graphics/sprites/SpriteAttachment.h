#pragma once
#include "Vector2.h"
#include "engine/math/VorluneVector2Extensions.h"

namespace Zividuz::Graphics {

// Where something attaches to a frame, in pixels as authored, and the unit direction it
// points in.
struct SpriteAttachment {
    Framework::Vector2 pixelOffset;
    Framework::Vector2 direction{1.0f, 0.0f};

    static constexpr SpriteAttachment Default() { return {}; }

    constexpr SpriteAttachment() = default;
    // A direction that can't be normalised (zero, non-finite) becomes (1, 0).
    SpriteAttachment(float x, float y, float nx, float ny)
        : pixelOffset(x, y), direction(Engine::VorluneVector2Extensions::SafeNormalize({nx, ny}))
    {
    }
};

} // namespace Zividuz::Graphics
