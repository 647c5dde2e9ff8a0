#pragma once
#include <string>
#include <string_view>

namespace Zividuz::Scripting {

// A script file's bytes as UTF-8 text: a UTF-8 byte-order mark is skipped, a UTF-16 or UTF-32
// one selects that encoding, and every byte sequence that is not a character becomes U+FFFD.
class ScriptText {
public:
    static std::string Decode(std::string_view bytes);
};

} // namespace Zividuz::Scripting
