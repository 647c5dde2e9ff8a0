/*
 * Pairs a message with the script position it concerns, so that a run can collect remarks and
 * carry on.
 */
#pragma once
#include "scripting/graph/ScriptPosition.h"

#include <string>
#include <utility>

namespace Zividuz::Scripting {

// A remark on a script that stops nothing.
class GraphWarning {
public:
    GraphWarning(ScriptPosition position, std::string message) : warningPosition(position), message(std::move(message)) {}
    virtual ~GraphWarning() = default;

    ScriptPosition WarningPosition() const { return warningPosition; }
    const std::string& Message() const { return message; }
    std::string ToString() const { return "[Warning at " + std::to_string(warningPosition.line) + "]: " + message; }

private:
    ScriptPosition warningPosition;
    std::string message;
};

} // namespace Zividuz::Scripting
