#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

class Logger;

// What the process-wide handler of unhandled failures writes to the log: "*** CRASH ***" when
// the failure ends the process, then the failure's message, CR LF and the stack as one line
// (or, for a thrown object that is not an error, its text). Each line is flushed at once.
class CrashLog {
public:
    static void Write(Logger& log, std::exception_ptr failure, std::string_view stackTrace, bool terminating);

    // The message of an error, else the thrown object's text (text as it is, else its type).
    static std::string FailureText(std::exception_ptr failure);

    // The calling thread's stack, one frame a line ("   at " + function), innermost first.
    static std::string CaptureStackTrace(int skipFrames = 0);

    // The stack where the failure was raised, when it kept one (engine and content errors);
    // else the calling thread's stack, as CaptureStackTrace.
    static std::string StackTraceOf(std::exception_ptr failure);

    // Routes every failure that ends the process (one escaping a worker job or a thread, or
    // main) to Write on this log, before the process aborts. Null stops logging.
    static void InstallTerminateHandler(Logger* log);
};

} // namespace Zividuz::Engine
