#pragma once

#include <cstdint>
#include <cstring>

// The rope's geometry and its drawing work on the same lanes.
namespace Zividuz::Gameplay::Objects::BowelLanes {

// Four values side by side. Each lane takes the very operations the one-value path takes, in
// the same order, so every result keeps its bits.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes Load(const float* at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline Lanes Splat(float v) { return Lanes{v, v, v, v}; }

// The x and the y of the four points from `at` on, each in its own lanes.
struct PointLanes {
    Lanes x, y;
};
inline PointLanes FourPoints(const float* at)
{
    const Lanes low = Load(at), high = Load(at + 4);
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6), __builtin_shufflevector(low, high, 1, 3, 5, 7)};
}

inline bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

} // namespace Zividuz::Gameplay::Objects::BowelLanes
