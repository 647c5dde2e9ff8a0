#pragma once
// Text crosses into and out of Lua as 7-bit ASCII: anything else becomes "?".
#include <string>
#include <string_view>

namespace Zividuz::Scripting::Lua {

// UTF-8 program text: one "?" per UTF-16 unit of a character outside ASCII (two for a
// character beyond the basic plane), and one per byte that is not UTF-8.
std::string ToLuaText(std::string_view text);
// Bytes from Lua: one "?" per byte above 0x7F.
std::string FromLuaText(std::string_view text);

} // namespace Zividuz::Scripting::Lua
