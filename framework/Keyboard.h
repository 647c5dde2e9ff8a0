#pragma once
#include "Keys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

union SDL_Event;

namespace Framework {

// A snapshot of which keys are held: 256 bits, cheap to copy every step.
class KeyboardState {
public:
    KeyboardState() = default;

    bool IsKeyDown(Keys key) const
    {
        const auto i = static_cast<unsigned>(key);
        return i < 256 && (bits[i >> 6] >> (i & 63) & 1) != 0;
    }
    bool IsKeyUp(Keys key) const { return !IsKeyDown(key); }
    void SetKey(Keys key, bool down);

    std::size_t PressedKeyCount() const;
    // Writes the held keys in ascending value, at most out.size() of them; returns how many.
    std::size_t GetPressedKeys(std::span<Keys> out) const;

    friend bool operator==(const KeyboardState&, const KeyboardState&) = default;

private:
    std::array<std::uint64_t, 4> bits{};
};

class Keyboard {
public:
    // The keys held according to the keyboard events processed so far.
    static KeyboardState GetState();

    // Key events and focus changes (InputEvents forwards them).
    static void HandleEvent(const SDL_Event& event);
    // Releases every key (focus lost, input reset).
    static void Reset();
};

} // namespace Framework
