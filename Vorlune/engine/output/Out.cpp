/*
 * Builds each line as text, with colour codes embedded, and hands it to the attached display under
 * one mutex. Timing blocks share one stopwatch: InitStartValues restarts it, InitLineValues can
 * report the time since the last report, and InitDone stops it and prints the total. The DebugPerf
 * methods restart and stop that same stopwatch, so calling them inside a timing block changes its
 * figures.
 */
#include "engine/output/Out.h"

#include "engine/output/ConColor.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace Zividuz::Engine {

namespace {

std::mutex& OutputMutex()
{
    // Built on first use, so output from another file's static initialiser finds a ready mutex.
    static std::mutex m;
    return m;
}

// Guarded by OutputMutex.
IConsoleDisplay* consoleDisplay = nullptr;

// Not guarded: a timing block is opened, stepped and closed by one thread at a time.
Stopwatch& SharedStopwatch()
{
    static Stopwatch stopwatch;
    return stopwatch;
}
double lastMS = 0;
// Sum over all DebugPerfCumulativeStop calls; nothing sets it back to zero.
double cumulativeMS = 0;

std::string Join(const Out::Values& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text += values[i];
    }
    return text;
}

std::string Colour(char16_t colour)
{
    // The low byte holds the colour pair: debugColor 0xE0E0 gives 0xE0, which the parser splits
    // into foreground 14 and background 0.
    return ConColor::FromCode(static_cast<uint8_t>(colour & 0xFF));
}

std::string Milliseconds(double ms)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", ms);
    return text;
}

void Print(const std::string& line)
{
    const Out::Values values{line};
    Out::WriteToConsole(0, {}, &values);
}

} // namespace

void Out::WriteToConsole(char16_t colour, std::string_view prefix, const Values* values)
{
    if (!values)
        return;
    std::string text(prefix);
    text += Join(*values);
    // Held while the display parses. The mutex is not recursive, so a display must not write
    // through Out from its Parse.
    std::lock_guard lock(OutputMutex());
    if (!consoleDisplay)
        return;
    if (colour != 0)
        text.insert(0, Colour(colour));
    // Output is never the caller's failure: a line the display can't take is dropped.
    try {
        consoleDisplay->Parse(text, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "A console line was dropped: %s\n", e.what());
    }
}

void Out::InitStartValues(const Values* values)
{
    SharedStopwatch().Restart();
    // Matches the restarted stopwatch, so the first report counts from the start of the block.
    lastMS = 0;
    if (!values)
        return;
    Print(Colour(titleColor) + Join(*values));
}

void Out::InitLineValues(std::string_view step, LogLineMode mode, const Values* values)
{
    if (mode == LogLineMode::REPORT_LAST_MS) {
        const double now = SharedStopwatch().ElapsedMilliseconds();
        // Quiet steps leave lastMS alone, so their time falls into the next report: after a report
        // at 50 ms, one at 120 ms prints 70.0000.
        const double d = now - lastMS;
        lastMS = now;
        Print(" |  " + Colour(timeColor) + Milliseconds(d) + " ms");
    }
    if (values && !values->empty())
        Print(" |- " + std::string(step) + ": " + Colour(valueColor) + Join(*values));
    else
        Print(" |- " + std::string(step));
}

void Out::InitDone()
{
    SharedStopwatch().Stop();
    Print(" '- " + Colour(titleColor) + "Done. Total elapsed time: "
          + Milliseconds(SharedStopwatch().ElapsedMilliseconds()) + " ms");
    Print("");
}

void Out::DebugPerfStart()
{
    SharedStopwatch().Restart();
}

void Out::DebugPerfCumulativeStart()
{
    SharedStopwatch().Restart();
}

double Out::DebugPerfStop()
{
    SharedStopwatch().Stop();
    return SharedStopwatch().ElapsedMilliseconds();
}

void Out::DebugPerfCumulativeStop()
{
    cumulativeMS += DebugPerfStop();
}

void Out::DebugPerfStopLog()
{
    Log("Elapsed: " + Milliseconds(DebugPerfStop()) + " ms");
}

double Out::CumulativeMS()
{
    return cumulativeMS;
}

void Out::AttachConsoleDisplay(IConsoleDisplay* display)
{
    std::lock_guard lock(OutputMutex());
    consoleDisplay = display;
}

void Out::Synchronized(const std::function<void()>& action)
{
    std::lock_guard lock(OutputMutex());
    // The action must not log or attach a display, as both lock this mutex again.
    action();
}

void Out::DetachConsoleDisplay(IConsoleDisplay* display)
{
    std::lock_guard lock(OutputMutex());
    // A late detach of an old display leaves a newer one attached.
    if (consoleDisplay == display)
        consoleDisplay = nullptr;
}

void Out::UseTimeSource(Stopwatch::TimeSource source)
{
    SharedStopwatch() = Stopwatch(std::move(source));
}

} // namespace Zividuz::Engine
