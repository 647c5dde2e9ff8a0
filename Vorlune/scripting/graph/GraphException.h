#pragma once
#include "scripting/graph/ScriptPosition.h"

#include <stdexcept>
#include <string>

namespace Zividuz::Scripting {

// Every error of a graph script, read as "Error at {line}: {text}".
class GraphException : public std::runtime_error {
public:
    GraphException(ScriptPosition position, const std::string& text);

    ScriptPosition ErrorPosition() const noexcept { return errorPosition; }
    // The text without the line.
    const std::string& Text() const noexcept { return text; }

private:
    ScriptPosition errorPosition;
    std::string text;
};

} // namespace Zividuz::Scripting
