#include "engine/output/ConsoleOutput.h"

#include "engine/output/Logger.h"

#include <unistd.h>

namespace Zividuz::Engine {

namespace {

// Console palette index (bit 0 blue, 1 green, 2 red, 3 bright) to a terminal colour number
// (bit 0 red, 1 green, 2 blue), offset by base or, when bright, by base + 60.
int TerminalColour(uint8_t index, int base)
{
    const int rgb = (index & 1) << 2 | (index & 2) | (index & 4) >> 2;
    return (index & 8 ? base + 60 : base) + rgb;
}

// Text from data must not drive the terminal or clutter the log: control characters other
// than tab and the line feed that the console keeps as text become '?'.
void CleanControlCharacters(std::string_view text, std::string& out)
{
    out.assign(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F)
            c = '?';
    }
}

} // namespace

ConsoleOutput::ConsoleOutput(Logger* logger, std::ostream* echo, bool colourEcho, IConsoleLineSink* lines)
    : logger(logger), echo(echo), colourEcho(colourEcho), lines(lines)
{
}

void ConsoleOutput::Parse(std::string_view text, bool isNewLine)
{
    if (logger)
        logger->LogCurrentDate();
    parser.Parse(text, isNewLine, *this);
    if (isNewLine && echo && colourEcho)
        *echo << "\x1b[0m" << std::flush;
}

void ConsoleOutput::Run(uint8_t foreground, uint8_t background, std::string_view text)
{
    CleanControlCharacters(text, clean);
    if (echo) {
        if (colourEcho)
            *echo << "\x1b[" << TerminalColour(foreground, 30) << ';' << TerminalColour(background, 40) << 'm';
        *echo << clean;
    }
    if (logger)
        logger->Log(clean);
    if (lines)
        lines->Run(foreground, background, text);
}

void ConsoleOutput::LineEnd()
{
    if (echo)
        *echo << (colourEcho ? "\x1b[0m\n" : "\n") << std::flush;
    if (logger)
        logger->LogLine("");
    if (lines)
        lines->LineEnd();
}

bool ConsoleOutput::StandardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace Zividuz::Engine
