#pragma once
#include "Vector2.h"

#include <cstdint>
#include <functional>

namespace Zividuz::Engine {
class EngineRandom;
}

namespace Zividuz::Scene {

// Which tile layers a blast marks: bit 0 the foreground, bit 1 the background.
enum class LevelPaintMode : int32_t { FOREGROUND = 1, BACKGROUND = 2, ALL_LAYERS = 3 };

// One soot stamp of a blast: where its sprite's top-left goes, its scale and its grey.
struct ExplosionStamp {
    bool background = false;
    Framework::Vector2 position;
    float scale = 1;
    uint8_t grey = 255;
};

// The rays of a blast's scorch marks: soot stamps along random rays from the centre, each
// stamp smaller and farther apart towards the ray's end, queued only where the layer is solid
// (one test per step). Draws from `random` in a fixed order, so one seed gives one picture.
void PaintExplosionRays(Engine::EngineRandom& random, Framework::Vector2 center, float spriteWidth, float spriteHeight,
                        float minRadius, float maxRadius, int32_t separation, LevelPaintMode mode,
                        const std::function<bool(bool background, Framework::Vector2 point)>& isSolid,
                        const std::function<void(const ExplosionStamp&)>& stamp);

} // namespace Zividuz::Scene
