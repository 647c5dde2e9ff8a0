#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Framework {

// Decodes the code point at `i` and moves `i` past it; false at the end of the text.
// A malformed or overlong sequence, or an encoded surrogate, gives U+FFFD for its first byte.
inline bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& out)
{
    if (i >= text.size())
        return false;
    const auto b0 = static_cast<unsigned char>(text[i]);
    const int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1Fu) : length == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; ok && k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        ok = (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3Fu);
    }
    constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
        ok = false;
    if (!ok) {
        out = U'\uFFFD';
        ++i;
        return true;
    }
    out = c;
    i += static_cast<std::size_t>(length);
    return true;
}

// The first character of a UTF-8 text as one UTF-16 unit, and its byte count in `length`:
// U+FFFD for a malformed sequence or a character beyond U+FFFF, which no single unit holds
// (its first unit alone would be a lone surrogate, which UTF-8 cannot carry back). Empty text: 0.
inline char16_t FirstCharacterUnit(std::string_view text, std::size_t& length)
{
    length = 0;
    char32_t c = 0;
    if (!NextCodePoint(text, length, c))
        return 0;
    return c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c);
}

// Appends the UTF-8 form of `c`; a surrogate or a value past U+10FFFF cannot stand in UTF-8
// and is written as U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = U'\uFFFD';
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace Framework
