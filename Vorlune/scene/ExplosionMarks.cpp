/*
 * Walks from the centre of a blast along rays at random angles and reports a stamp wherever a
 * chosen layer is solid. Size, spacing and brightness fall with the distance walked. The function
 * keeps no state between calls: the callbacks test the layers and take the stamps.
 */
#include "scene/ExplosionMarks.h"

#include "engine/math/EngineRandom.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

using Framework::Vector2;

void PaintExplosionRays(Engine::EngineRandom& random, Vector2 center, float spriteWidth, float spriteHeight,
                        float minRadius, float maxRadius, int32_t separation, LevelPaintMode mode,
                        const std::function<bool(bool, Vector2)>& isSolid, const std::function<void(const ExplosionStamp&)>& stamp)
{
    const auto r = [&random] { return static_cast<float>(random.NextDouble()); };
    const bool foreground = (static_cast<int32_t>(mode) & 1) != 0, background = (static_cast<int32_t>(mode) & 2) != 0;
    const auto grey = [](float value) { return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(value), 0, 255)); };
    float angle = 0;
    do {
        // Rays lie 0.05 to 0.1 radians apart, so a full turn takes about 63 to 126 of them.
        angle += 0.05f + 0.05f * r();
        const float radius = minRadius + r() * (maxRadius - minRadius);
        const Vector2 d(std::cos(angle), std::sin(angle));
        Vector2 p = center;
        // A non-finite or huge radius makes no ray rather than an endless one.
        const float steps = std::isfinite(radius) ? std::min(radius, 1.0e6f) : 0.0f;
        for (int32_t i = 0; i < static_cast<int32_t>(steps);) {
            const float t = 1 - static_cast<float>(i) / radius;
            // With separation 8 and radius 40, i = 20 gives t = 0.5 and a step of 4. The minimum
            // of 2 keeps the loop moving when the separation is zero.
            const int32_t step = std::max(2, static_cast<int32_t>(std::nearbyint(static_cast<float>(separation) * t)));
            const Vector2 half(-spriteWidth / 2 * t, -spriteHeight / 2 * t);
            p += d * (r() * 4 - 2 + static_cast<float>(step));
            // Both random draws of a step come before the solid tests, so the terrain does not
            // change later rays. The shade runs from 0.8 to 1.2 at the centre, and `grey` cuts the
            // excess at 255.
            const float shade = r() * 0.4f - 0.2f + (t * 0.6f + 0.4f);
            if (background && isSolid(true, p))
                stamp({true, p + half, t, grey(shade * 0.5f * 255)});
            if (foreground && isSolid(false, p))
                stamp({false, p + half, t, grey(shade * 255)});
            i += step;
        }
    } while (static_cast<double>(angle) < 6.283185307179586);
}

} // namespace Zividuz::Scene
