#pragma once
#include "Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Framework {

// A text fit for a terminal or a log: control characters and bytes that are not UTF-8 are
// written as \xNN, so that data from a damaged file cannot move the cursor or change colours.
inline std::string PrintableText(std::string_view text)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    char32_t c = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        NextCodePoint(text, at, c);
        const bool malformed = c == U'\uFFFD' && text.substr(start, at - start) != "\xEF\xBF\xBD";
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        if (malformed || control) {
            for (std::size_t i = start; i < at; ++i) {
                const auto b = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 0xF];
            }
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}

} // namespace Framework
