#pragma once
#include <string_view>

namespace Zividuz::Engine {

// What Out hands its lines to: the in-game console display (or, until that exists, the plain
// ConsoleOutput). Called under Out's mutex, from any thread.
class IConsoleDisplay {
public:
    virtual ~IConsoleDisplay() = default;
    virtual void Parse(std::string_view text, bool isNewLine) = 0;
};

} // namespace Zividuz::Engine
