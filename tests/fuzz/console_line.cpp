// Console text on arbitrary bytes, as scripts and mods can print it: the line parser must
// give only non-empty runs without carriage returns in valid colours, a line end for each
// CR LF and complete line, and the console's echo must carry no control character of the
// text (only its own colour sequences). The first byte says which calls are complete lines;
// the rest is split into calls at each FF byte.
#include "engine/output/ConsoleLineParser.h"
#include "engine/output/ConsoleOutput.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct Checks : Zividuz::Engine::IConsoleLineSink {
    std::size_t lineEnds = 0;
    void Run(std::uint8_t foreground, std::uint8_t background, std::string_view text) override
    {
        if (foreground > 15 || background > 15 || text.empty() || text.find('\r') != std::string_view::npos)
            __builtin_trap();
    }
    void LineEnd() override { ++lineEnds; }
};

std::size_t CountCrLf(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

// Every control byte of the echo must start one of the console's own colour sequences.
void CheckEcho(const std::string& echo)
{
    for (std::size_t i = 0; i < echo.size(); ++i) {
        const auto b = static_cast<unsigned char>(echo[i]);
        if (b == 0x1B) {
            const std::size_t end = echo.find('m', i);
            if (end == std::string::npos || echo.compare(i, 2, "\x1b[") != 0 ||
                echo.find_first_not_of("0123456789;", i + 2) != end)
                __builtin_trap();
            i = end;
        } else if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Engine;
    if (size == 0)
        return 0;
    const std::uint8_t completeLines = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    ConsoleLineParser parser;
    Checks checks;
    std::ostringstream echo;
    ConsoleOutput console(nullptr, &echo, true);
    for (int call = 0; !rest.empty() || call == 0; ++call) {
        const std::size_t end = rest.find('\xFF');
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const bool isNewLine = (completeLines >> (call % 8)) & 1;
        const std::size_t before = checks.lineEnds;
        parser.Parse(text, isNewLine, checks);
        // Each CR LF pair of the call is a line end, and so is the end of a complete line.
        if (checks.lineEnds - before != CountCrLf(text) + (isNewLine ? 1 : 0))
            __builtin_trap();
        if (parser.Foreground() > 15 || parser.Background() > 15)
            __builtin_trap();
        console.Parse(text, isNewLine);
    }
    CheckEcho(echo.str());
    return 0;
}
