#pragma once
#include <cstdint>

namespace Zividuz::Scripting {

// A 1-based line of a script's text.
struct ScriptPosition {
    int32_t line = -1;

    // Value nodes made while a script runs come from no line.
    static constexpr int32_t unknownLine = -1;
    static constexpr ScriptPosition Unknown() { return ScriptPosition{unknownLine}; }

    friend bool operator==(ScriptPosition, ScriptPosition) = default;
};

} // namespace Zividuz::Scripting
