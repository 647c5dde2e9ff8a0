#pragma once
// The pools' and the weather's tileable pictures: every one wraps at its edges, so the water
// and fog shaders may scroll and repeat them. Grey pictures are read as data (their red).
#include "ContentGenerator.h"

namespace ContentGenerator {

// 64 × 64 soft ripples for water, and a lumpier, darker 64 × 64 for hot goo.
Picture WaterRipples();
Picture GooLumps();
// 128 × 128 each: drifting fog banks, an even haze, rain streaks, cloud puffs and snowflakes.
Picture FogBanks();
Picture UniformFog();
Picture RainStreaks();
Picture Clouds();
Picture Snowflakes();

} // namespace ContentGenerator
