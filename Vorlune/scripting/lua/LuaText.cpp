/*
 * Flattens text to 7-bit ASCII in both directions: program text is walked by UTF-8 sequence, Lua's
 * bytes are replaced one for one.
 */
#include "scripting/lua/LuaText.h"

#include <cstdint>

namespace Zividuz::Scripting::Lua {

std::string ToLuaText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        // Lead bytes from 0xF5 up get length 3 above, so the last test is what rejects them.
        bool whole = length != 0 && i + length <= text.size() && lead < 0xF5;
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        // A bad sequence costs one byte at a time: E2 82 41 gives two question marks, then A.
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        out += length == 4 ? "??" : "?";
        i += length;
    }
    return out;
}

std::string FromLuaText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (static_cast<uint8_t>(c) > 0x7F)
            c = '?';
    return out;
}

} // namespace Zividuz::Scripting::Lua
