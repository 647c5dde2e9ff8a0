/*
 * Builds a combination from a span of codes, hashes it, writes it as glyphs and tests it against a
 * keyboard snapshot. All of these go by count, so a slot beyond it has no effect on the result.
 * RawIsPressed looks only at the snapshot and ignores triggers and levels.
 */
#include "KeyCombinationValue.h"

#include "graphics/glyphs/IGlyphedText.h"
#include "Keyboard.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

bool IsKeyboardKeyDown(const Framework::KeyboardState& keyboard, GameKeyCode code)
{
    const uint32_t value = ToUnderlying(code);
    // Codes outside 1 to 255 are rejected before the cast, so a combination containing one is
    // never reported as held.
    if (value == 0 || value >= 256)
        return false;
    return keyboard.IsKeyDown(static_cast<Framework::Keys>(value));
}

} // namespace

KeyCombinationValue::KeyCombinationValue(std::span<const GameKeyCode> codes, std::size_t length)
{
    const std::size_t n = std::min({length, codes.size(), static_cast<std::size_t>(maxSize)});
    count = static_cast<uint8_t>(n);
    if (n >= 1)
        key0 = codes[0];
    if (n >= 2)
        key1 = codes[1];
}

int32_t KeyCombinationValue::GetHashCode() const
{
    // Unused slots hash as 0, which keeps the hash consistent with Equals; unsigned arithmetic
    // lets the products wrap.
    const uint32_t k0 = count >= 1 ? ToUnderlying(key0) : 0u;
    const uint32_t k1 = count >= 2 ? ToUnderlying(key1) : 0u;
    const uint32_t h = ((static_cast<uint32_t>(count) * 16777619u) ^ k0) * 16777619u ^ k1;
    return static_cast<int32_t>(h);
}

void KeyCombinationValue::AppendToGlyphedString(IGlyphedText& text) const
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text.Append(std::string_view(" + "));
        text.Append((*this)[i]);
    }
}

bool KeyCombinationValue::RawIsPressed(const Framework::KeyboardState& keyboard) const
{
    if (count == 0)
        return false;
    if (count >= 2 && !IsKeyboardKeyDown(keyboard, key1))
        return false;
    return IsKeyboardKeyDown(keyboard, key0);
}

} // namespace Zividuz::Engine
