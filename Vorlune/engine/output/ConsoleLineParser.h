#pragma once
#include "engine/output/IConsoleLineSink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

// Splits console text into coloured runs and line ends. CR LF is a line break, a CR on its own
// is dropped, a lone LF is ordinary text; a colour character ends the current run and colours
// the next one. After each run the colours go back to gray on black; a colour switch left
// unused at the end of a call carries over to the next call unless a line has ended since.
class ConsoleLineParser {
public:
    void Parse(std::string_view text, bool isNewLine, IConsoleLineSink& sink);

    uint8_t Foreground() const { return foreground; }
    uint8_t Background() const { return background; }

private:
    void Flush(IConsoleLineSink& sink);
    void NewLine(IConsoleLineSink& sink);

    std::string run;
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool lineNeedsCleanUp = true;
};

} // namespace Zividuz::Engine
