/*
 * Turns the raw bytes of a script into UTF-8 text. Decode looks at the byte-order mark, removes it
 * and passes the rest to one decoder, which rebuilds the text character by character.
 */
#include "scripting/graph/ScriptText.h"

#include "Utf8.h"

#include <cstdint>

namespace Zividuz::Scripting {

namespace {

constexpr char32_t replacement = 0xFFFD;

uint32_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

std::string FromUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t c = 0;
        Framework::NextCodePoint(bytes, i, c);
        Framework::AppendUtf8(text, c);
    }
    return text;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string text;
    // Joins two bytes into one 16-bit unit. The caller must make sure that at + 1 is still inside
    // the text.
    const auto unit = [&](size_t at) {
        return bigEndian ? (Byte(bytes, at) << 8 | Byte(bytes, at + 1)) : (Byte(bytes, at + 1) << 8 | Byte(bytes, at));
    };
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        const uint32_t first = unit(i);
        i += 2;
        // A high surrogate needs a low one after it. The units D83D DE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (first >= 0xD800 && first < 0xDC00 && i + 1 < bytes.size()) {
            const uint32_t second = unit(i);
            // When the second unit is no low surrogate, i stays in front of it, so it is read
            // again as a character of its own.
            if (second >= 0xDC00 && second < 0xE000) {
                i += 2;
                Framework::AppendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                continue;
            }
        }
        Framework::AppendUtf8(text, first >= 0xD800 && first < 0xE000 ? replacement : static_cast<char32_t>(first));
    }
    // An odd byte left at the end becomes one replacement character.
    if (i < bytes.size())
        Framework::AppendUtf8(text, replacement);
    return text;
}

std::string FromUtf32(std::string_view bytes, bool bigEndian)
{
    std::string text;
    size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        const uint32_t c = bigEndian ? (Byte(bytes, i) << 24 | Byte(bytes, i + 1) << 16 | Byte(bytes, i + 2) << 8 | Byte(bytes, i + 3))
                                     : (Byte(bytes, i + 3) << 24 | Byte(bytes, i + 2) << 16 | Byte(bytes, i + 1) << 8 | Byte(bytes, i));
        // Values past 0x10FFFF and surrogates are not characters, even though they fit in 32 bits.
        const bool valid = c < 0x110000 && !(c >= 0xD800 && c < 0xE000);
        Framework::AppendUtf8(text, valid ? static_cast<char32_t>(c) : replacement);
    }
    if (i < bytes.size())
        Framework::AppendUtf8(text, replacement);
    return text;
}

} // namespace

std::string ScriptText::Decode(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv))
        return FromUtf8(bytes.substr(3));
    // UTF-32's little-endian mark begins with UTF-16's.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv))
        return FromUtf32(bytes.substr(4), false);
    // The sv suffix keeps the zero bytes of the mark. A plain C string would end at the first one
    // and leave an empty mark, which matches any text.
    if (StartsWith(bytes, "\0\0\xFE\xFF"sv))
        return FromUtf32(bytes.substr(4), true);
    if (StartsWith(bytes, "\xFF\xFE"sv))
        return FromUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF"sv))
        return FromUtf16(bytes.substr(2), true);
    return FromUtf8(bytes);
}

} // namespace Zividuz::Scripting
