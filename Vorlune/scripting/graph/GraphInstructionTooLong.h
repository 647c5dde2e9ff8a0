/*
 * Signals an instruction over the length limit; the thrower supplies just the position, and the
 * message takes its number from the constant.
 */
#pragma once
#include "scripting/graph/GraphException.h"

namespace Zividuz::Scripting {

class GraphInstructionTooLong : public GraphException {
public:
    static constexpr int32_t maxInstructionLength = 1024;

    explicit GraphInstructionTooLong(ScriptPosition position)
        : GraphException(position, "The instruction exceeded " + std::to_string(maxInstructionLength) + " characters.")
    {
    }
};

} // namespace Zividuz::Scripting
