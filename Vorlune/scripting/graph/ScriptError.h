#pragma once
// One entry of a script file for the host's error display.
#include "engine/services/ScriptErrorInfo.h"

#include <cstdint>
#include <string>

namespace Zividuz::Scripting {

struct ScriptError {
    // Console colours: red for errors, yellow for warnings.
    static constexpr uint8_t red = 12;
    static constexpr uint8_t yellow = 14;

    // The console line starts with the colour switch U+E000 + 16 × colour.
    static Engine::ScriptErrorInfo Make(const std::string& message, uint8_t consoleColour, std::string stackTrace = {});
};

} // namespace Zividuz::Scripting
