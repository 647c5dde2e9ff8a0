#pragma once
// One binding's keys: up to two key codes, of which the first count are meaningful.
#include "graphics/glyphs/GameKeyCode.h"

#include <cstdint>
#include <span>

namespace Framework {
class KeyboardState;
}

namespace Zividuz::Engine {

class IGlyphedText;

struct KeyCombinationValue {
    static constexpr int32_t maxSize = 2;

    GameKeyCode key0 = GameKeyCode::None;
    GameKeyCode key1 = GameKeyCode::None;
    uint8_t count = 0;

    constexpr KeyCombinationValue() = default;
    // Empty when the first code is None; one key when the second is None.
    constexpr KeyCombinationValue(GameKeyCode first, GameKeyCode second = GameKeyCode::None)
        : key0(first), key1(second),
          count(first == GameKeyCode::None ? 0 : (second != GameKeyCode::None ? 2 : 1))
    {
    }
    // A copy of value with code in the next free key, when there is one.
    constexpr KeyCombinationValue(const KeyCombinationValue& value, GameKeyCode code) : KeyCombinationValue(value)
    {
        if (count == 0) {
            key0 = code;
            ++count;
        } else if (count == 1) {
            key1 = code;
            ++count;
        }
    }
    // The first min(length, codes.size(), 2) codes.
    KeyCombinationValue(std::span<const GameKeyCode> codes, std::size_t length);

    constexpr GameKeyCode operator[](int index) const
    {
        return index == 0 ? key0 : (index == 1 ? key1 : GameKeyCode::None);
    }
    constexpr bool Contains(GameKeyCode code) const
    {
        return (count >= 1 && key0 == code) || (count >= 2 && key1 == code);
    }
    constexpr bool Equals(const KeyCombinationValue& other) const
    {
        return count == other.count && (count < 1 || key0 == other.key0) && (count < 2 || key1 == other.key1);
    }
    friend constexpr bool operator==(const KeyCombinationValue& a, const KeyCombinationValue& b) { return a.Equals(b); }
    int32_t GetHashCode() const;

    // The glyph of each key with " + " between them.
    void AppendToGlyphedString(IGlyphedText& text) const;
    // Whether the keyboard holds the combination (the second key, then the first); codes
    // outside the keyboard never count as held.
    bool RawIsPressed(const Framework::KeyboardState& keyboard) const;
};

} // namespace Zividuz::Engine
