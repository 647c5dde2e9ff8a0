#pragma once
#include <cstdint>

namespace Zividuz::Engine::UI {

// The navigation events of one step. Both mouse buttons give the same bit, so controls that
// take a mouse press like a key serve either button.
enum class UINavigation : int32_t {
    NONE = 0,
    LEFT = 1,
    UP = 2,
    RIGHT = 4,
    DOWN = 8,
    ACTION_DOWN = 16,
    ACTION_UP = 32,
    ALT_ACTION = 64,
    BACK = 128,
    ACTION = 256,
    MOUSE_PRESSED = 512,
    ALT_MOUSE_PRESSED = 512,
};

constexpr UINavigation operator|(UINavigation a, UINavigation b)
{
    return static_cast<UINavigation>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr UINavigation operator&(UINavigation a, UINavigation b)
{
    return static_cast<UINavigation>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr UINavigation& operator|=(UINavigation& a, UINavigation b) { return a = a | b; }
constexpr bool HasFlag(UINavigation set, UINavigation flag) { return (set & flag) != UINavigation::NONE; }

} // namespace Zividuz::Engine::UI
