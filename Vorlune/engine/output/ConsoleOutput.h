#pragma once
#include "engine/output/ConsoleLineParser.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/IConsoleLineSink.h"

#include <ostream>

namespace Zividuz::Engine {

class Logger;

// The text path of the console: parses each text into coloured runs, echoes them to the
// process's standard output (in colour when it is a terminal) and writes them, without the
// colour characters, to the log. The in-game console display adds its line buffer through
// `lines`.
class ConsoleOutput : public IConsoleDisplay, private IConsoleLineSink {
public:
    // Any of the three may be absent. colourEcho adds terminal colour sequences to the echo.
    ConsoleOutput(Logger* logger, std::ostream* echo, bool colourEcho, IConsoleLineSink* lines = nullptr);

    void Parse(std::string_view text, bool isNewLine) override;
    // Call under Out's mutex (Out::Synchronized) once attached.
    void SetLines(IConsoleLineSink* sink) { lines = sink; }
    void Write(std::string_view text) { Parse(text, false); }
    void WriteLine(std::string_view text) { Parse(text, true); }

    // Colour echo only when standard output is a terminal.
    static bool StandardOutputIsTerminal();

private:
    void Run(uint8_t foreground, uint8_t background, std::string_view text) override;
    void LineEnd() override;

    ConsoleLineParser parser;
    Logger* logger;
    std::ostream* echo;
    bool colourEcho;
    IConsoleLineSink* lines;
    std::string clean;
};

} // namespace Zividuz::Engine
