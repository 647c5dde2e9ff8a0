#pragma once
#include "Color.h"

#include <string>

namespace Zividuz::Engine {

// One script error as the host lists it: the on-screen colour, the console line (its colour
// switch first), the message alone and the call trace (empty for warnings and missing files).
struct ScriptErrorInfo {
    Framework::Color colour;
    std::string consoleMessage;
    std::string scriptMessage;
    std::string stackTrace;
    bool operator==(const ScriptErrorInfo&) const = default;
};

} // namespace Zividuz::Engine
