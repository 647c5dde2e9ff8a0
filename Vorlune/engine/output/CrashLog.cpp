/*
 * Turns an exception and a stack into log text, for callers of Write and for failures that reach
 * the process-wide terminate handler. The handler takes its log from a shared atomic pointer,
 * captures the stack on the spot, writes both and aborts. An exception_ptr can't be inspected
 * directly, so the methods rethrow it inside a try block and let the catch clauses tell its type.
 */
#include "engine/output/CrashLog.h"

#include "engine/output/Logger.h"

#include "ThrowSite.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace Zividuz::Engine {

namespace {

// Not owned: the logger must stay alive until another log or null is installed.
std::atomic<Logger*> crashLog{nullptr};

std::string Demangle(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. A name it can't decode is
    // returned unchanged.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

// "path(symbol+0x12) [0x...]" to the symbol, demangled, or the whole text when unnamed.
std::string FrameText(const char* frame)
{
    const std::string text(frame);
    const size_t open = text.find('(');
    // Searching from the parenthesis skips a plus in the path. "app(_Z3foov+0x12)" gives "foo()",
    // while "app(+0x12)" has no name and stays whole.
    const size_t plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
        return Demangle(text.substr(open + 1, plus - open - 1).c_str());
    return text;
}

std::string FramesText(void* const* frames, int count)
{
    // One malloc block holds the array and its strings, so a single free is enough; if it is null,
    // each frame becomes "?".
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    std::string trace;
    for (int i = 0; i < count; ++i) {
        if (!trace.empty())
            trace += "\r\n";
        trace += "   at ";
        trace += symbols ? FrameText(symbols.get()[i]) : "?";
    }
    return trace;
}

[[noreturn]] void OnTerminate()
{
    if (Logger* log = crashLog.load()) {
        try {
            // Failures that nothing catches reach here before the stack unwinds, so the stack
            // still shows where the failure was raised.
            CrashLog::Write(*log, std::current_exception(), CrashLog::CaptureStackTrace(1), true);
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

void CrashLog::Write(Logger& log, std::exception_ptr failure, std::string_view stackTrace, bool terminating)
{
    if (terminating)
        log.LogLine("*** CRASH ***");
    bool isError = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception&) {
            isError = true;
        } catch (...) {
        }
    }
    // Message and stack go out in one LogLine call, so another thread's text can't land between
    // them.
    if (isError)
        log.LogLine(FailureText(failure) + "\r\n" + std::string(stackTrace));
    else
        log.LogLine(FailureText(failure));
}

std::string CrashLog::FailureText(std::exception_ptr failure)
{
    if (!failure)
        return "The program was ended without a failure object.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "";
    } catch (...) {
        // Valid only inside a handler. A thrown 5 gives "int"; the type can be null for an
        // exception from another language.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? Demangle(type->name()) : "unknown failure";
    }
}

std::string CrashLog::CaptureStackTrace(int skipFrames)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    // Frame 0 is this function itself.
    const int skipped = std::min(count, 1 + std::max(0, skipFrames));
    // With 10 frames and skipFrames 1, two are skipped and 8 remain, starting at the caller's
    // caller.
    return FramesText(frames + skipped, count - skipped);
}

std::string CrashLog::StackTraceOf(std::exception_ptr failure)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Framework::ThrowSite& site) {
            if (!site.Frames().empty())
                return FramesText(site.Frames().data(), static_cast<int>(site.Frames().size()));
        } catch (...) {
        }
    }
    // The 1 keeps this method itself out of the trace.
    return CaptureStackTrace(1);
}

void CrashLog::InstallTerminateHandler(Logger* log)
{
    crashLog.store(log);
    std::set_terminate(OnTerminate);
}

} // namespace Zividuz::Engine
