#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace Zividuz::Engine {

// In-band console colour switches: the characters U+E000 to U+E0FF. Bits 4 to 7 of the low
// byte pick the foreground, bits 0 to 3 the background (16-colour console palette). They are
// never shown and never logged. Texts are UTF-8, where such a character is the three bytes
// EE 80..83 80..BF.
struct ConColor {
    static constexpr uint8_t gray = 7;
    static constexpr uint8_t black = 0;

    // The switch character for foreground on background, as UTF-8.
    static std::string Get(uint8_t foreground, uint8_t background)
    {
        return FromCode(static_cast<uint8_t>((foreground & 0xF) << 4 | (background & 0xF)));
    }

    // The switch character U+E000 + code, as UTF-8 (code 0xE0 is U+E0E0).
    static std::string FromCode(uint8_t code)
    {
        std::string text;
        Framework::AppendUtf8(text, U'\uE000' + code);
        return text;
    }

    // The low byte of the switch character starting at text[at], if one starts there.
    static std::optional<uint8_t> CodeAt(std::string_view text, size_t at)
    {
        if (at + 3 > text.size())
            return std::nullopt;
        const auto b0 = static_cast<uint8_t>(text[at]);
        const auto b1 = static_cast<uint8_t>(text[at + 1]);
        const auto b2 = static_cast<uint8_t>(text[at + 2]);
        if (b0 != 0xEE || (b1 & 0xFC) != 0x80 || (b2 & 0xC0) != 0x80)
            return std::nullopt;
        return static_cast<uint8_t>((b1 & 0x03) << 6 | (b2 & 0x3F));
    }
};

} // namespace Zividuz::Engine
