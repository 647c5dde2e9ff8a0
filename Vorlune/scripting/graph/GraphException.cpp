/*
 * Puts the line into what(), as in "Error at 3: Unknown directive.", and keeps the bare text
 * beside it.
 */
#include "scripting/graph/GraphException.h"

namespace Zividuz::Scripting {

GraphException::GraphException(ScriptPosition position, const std::string& text)
    : std::runtime_error("Error at " + std::to_string(position.line) + ": " + text), errorPosition(position), text(text)
{
}

} // namespace Zividuz::Scripting
