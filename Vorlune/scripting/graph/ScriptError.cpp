/*
 * Builds a display entry that carries the message twice, once behind a colour switch and once
 * plain.
 */
#include "scripting/graph/ScriptError.h"

#include "engine/console/ConsoleDisplay.h"
#include "engine/output/ConColor.h"

namespace Zividuz::Scripting {

Engine::ScriptErrorInfo ScriptError::Make(const std::string& message, uint8_t consoleColour, std::string stackTrace)
{
    // The shift turns red, 12, into code 192 and yellow, 14, into 224.
    return Engine::ScriptErrorInfo{Engine::ConsoleDisplay::ColorFromConsoleColor(consoleColour),
                                   Engine::ConColor::FromCode(static_cast<uint8_t>(consoleColour << 4)) + message, message,
                                   std::move(stackTrace)};
}

} // namespace Zividuz::Scripting
