/*
 * Keeps the set of held keys up to date from SDL events and hands out copies of it. HandleEvent
 * translates each press or release with KeyFromSdl and changes one shared state, which Reset
 * replaces with an empty one.
 */
#include "Keyboard.h"

#include "KeyboardMapping.h"

#include <SDL.h>

#include <bit>

namespace Framework {

namespace {

struct KeyboardData {
    KeyboardState state;
    // The key each physical key pressed, so its release frees the same key even when the
    // layout changed in between.
    std::array<Keys, SDL_NUM_SCANCODES> pressedBy{};
};

KeyboardData& Data()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static KeyboardData data;
    return data;
}

} // namespace

void KeyboardState::SetKey(Keys key, bool down)
{
    const auto i = static_cast<unsigned>(key);
    if (i == 0 || i >= 256)
        return;
    // The upper bits of the value pick the word and the low six the bit: Keys::A is 65, so word 1,
    // bit 1.
    const std::uint64_t mask = std::uint64_t{1} << (i & 63);
    if (down)
        bits[i >> 6] |= mask;
    else
        bits[i >> 6] &= ~mask;
}

std::size_t KeyboardState::PressedKeyCount() const
{
    std::size_t n = 0;
    for (std::uint64_t word : bits)
        n += static_cast<std::size_t>(std::popcount(word));
    return n;
}

std::size_t KeyboardState::GetPressedKeys(std::span<Keys> out) const
{
    std::size_t n = 0;
    // Starts at 1 because 0 is Keys::None, which SetKey never stores.
    for (unsigned i = 1; i < 256 && n < out.size(); ++i)
        if (IsKeyDown(static_cast<Keys>(i)))
            out[n++] = static_cast<Keys>(i);
    return n;
}

KeyboardState Keyboard::GetState() { return Data().state; }

void Keyboard::Reset() { Data() = KeyboardData{}; }

void Keyboard::HandleEvent(const SDL_Event& event)
{
    KeyboardData& d = Data();
    switch (event.type) {
    case SDL_KEYDOWN: {
        const SDL_Scancode sc = event.key.keysym.scancode;
        const Keys key = KeyFromSdl(event.key.keysym.sym, sc);
        if (key == Keys::None)
            return;
        if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES) {
            // The same physical key now means another key, so the old one is let go; no later
            // release would name it.
            if (d.pressedBy[sc] != Keys::None && d.pressedBy[sc] != key)
                d.state.SetKey(d.pressedBy[sc], false);
            d.pressedBy[sc] = key;
        }
        d.state.SetKey(key, true);
        break;
    }
    case SDL_KEYUP: {
        const SDL_Scancode sc = event.key.keysym.scancode;
        Keys key = KeyFromSdl(event.key.keysym.sym, sc);
        if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES && d.pressedBy[sc] != Keys::None) {
            key = d.pressedBy[sc];
            d.pressedBy[sc] = Keys::None;
        }
        // An unmapped release arrives here as Keys::None, which SetKey ignores.
        d.state.SetKey(key, false);
        break;
    }
    case SDL_WINDOWEVENT:
        // Releases made while another window has focus may never arrive, and keys would seem
        // stuck.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            Reset();
        break;
    default:
        break;
    }
}

} // namespace Framework
