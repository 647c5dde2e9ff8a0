/*
 * Collects plain characters into a run and hands it to the sink as soon as a colour code, a line
 * break or the end of the call closes it, while a pending colour can outlive the call.
 */
#include "engine/output/ConsoleLineParser.h"

#include "engine/output/ConColor.h"

namespace Zividuz::Engine {

void ConsoleLineParser::Parse(std::string_view text, bool isNewLine, IConsoleLineSink& sink)
{
    if (lineNeedsCleanUp) {
        lineNeedsCleanUp = false;
        foreground = ConColor::gray;
        background = ConColor::black;
    }
    run.clear();
    bool heldCR = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (heldCR) {
            heldCR = false;
            if (c == '\n') {
                Flush(sink);
                NewLine(sink);
                continue;
            }
        }
        if (c == '\r') {
            heldCR = true;
            continue;
        }
        if (const auto code = ConColor::CodeAt(text, i)) {
            Flush(sink);
            foreground = *code >> 4;
            background = *code & 0xF;
            // With the loop's ++i this skips the three bytes of the code.
            i += 2;
            continue;
        }
        run.push_back(c);
    }
    Flush(sink);
    if (isNewLine)
        NewLine(sink);
}

void ConsoleLineParser::Flush(IConsoleLineSink& sink)
{
    // Leaving before the colour reset keeps a colour that has coloured nothing yet, so within one
    // call it passes over a line break to the next text.
    if (run.empty())
        return;
    sink.Run(foreground, background, run);
    run.clear();
    foreground = ConColor::gray;
    background = ConColor::black;
}

void ConsoleLineParser::NewLine(IConsoleLineSink& sink)
{
    sink.LineEnd();
    lineNeedsCleanUp = true;
}

} // namespace Zividuz::Engine
