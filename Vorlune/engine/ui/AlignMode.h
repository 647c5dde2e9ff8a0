/*
 * Alignment choices as bits, with operators to combine and test them.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Engine::UI {

// Which edges and centres of its container a box rule follows.
enum class AlignMode : int32_t {
    NONE = 0,
    LEFT = 1,
    TOP = 2,
    RIGHT = 4,
    BOTTOM = 8,
    CENTER_HORIZONTAL = 16,
    CENTER_VERTICAL = 32,
    CENTER = 48,
    // The four edges together: 1 + 2 + 4 + 8.
    CLIENT = 15,
};

constexpr AlignMode operator|(AlignMode a, AlignMode b)
{
    return static_cast<AlignMode>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr AlignMode operator&(AlignMode a, AlignMode b)
{
    return static_cast<AlignMode>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// One shared bit is enough, so LEFT tested against CLIENT is true; testing for NONE gives false.
constexpr bool HasFlag(AlignMode set, AlignMode flag) { return (set & flag) != AlignMode::NONE; }

} // namespace Zividuz::Engine::UI
