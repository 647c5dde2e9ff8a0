/*
 * Computes wind from a sine that travels along x with time and a small cosine of height.
 */
#include "gameplay/Weather.h"

#include "engine/math/EngineMath.h"
#include "engine/time/IEngineTime.h"

namespace Zividuz::Gameplay {

Framework::Vector2 Weather::GetWind(Framework::Vector2 position) const
{
    using Engine::EngineMath;
    const double t = engine.Time();
    // With wind 5, a sway of -1 gives x = 1 and a sway of 1 gives 5.
    const float sway = EngineMath::QuickSin(static_cast<double>(position.X) * 0.01 + t * 1.1);
    const float height = EngineMath::QuickCos(static_cast<double>(position.Y) * 0.01);
    return {wind * (sway * 0.4f + 0.6f), height * wind * 0.1f};
}

} // namespace Zividuz::Gameplay
