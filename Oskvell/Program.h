#pragma once

#include <string>

namespace Oskvell {

class Program {
public:
    // Opens the log, sets the invariant culture, runs the window until it exits and closes the
    // log, also when the loop ends by an exception (which then goes on to the caller).
    static void Main();
    // Writes a platform log line to the tool's log, as it is.
    static void Platform_OnLogMessage(const std::string& message);
};

} // namespace Oskvell
