/*
 * Checks how console text is cut into coloured runs and line ends. Colour switches travel inside
 * the text as single private-use characters; the parser takes them out and passes each stretch
 * between them to a sink, which here writes everything into one string for comparison.
 */
#include "engine/output/ConColor.h"
#include "engine/output/ConsoleLineParser.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

// Records runs as "[fg/bg]text" and line ends as "|".
struct Recorder : IConsoleLineSink {
    std::string events;
    void Run(uint8_t fg, uint8_t bg, std::string_view text) override
    {
        events += "[" + std::to_string(fg) + "/" + std::to_string(bg) + "]" + std::string(text);
    }
    void LineEnd() override { events += "|"; }
};

// The upper four bits are the foreground and the lower four the background, so 0xC0 shows up as
// [12/0] and 0xA0 as [10/0].
const std::string red = ConColor::FromCode(0xC0);
const std::string green = ConColor::FromCode(0xA0);

} // namespace

TEST(ConColor, EncodesAndRecognisesTheSwitchCharacters)
{
    EXPECT_EQ(ConColor::FromCode(0xE0), "\xEE\x83\xA0");   // U+E0E0
    EXPECT_EQ(ConColor::FromCode(0x00), "\xEE\x80\x80");   // U+E000
    EXPECT_EQ(ConColor::Get(14, 0), ConColor::FromCode(0xE0));
    // U+E0FF is the last character that counts as a switch.
    EXPECT_EQ(ConColor::CodeAt("\xEE\x83\xBF", 0), 0xFF);
    EXPECT_EQ(ConColor::CodeAt("\xEE\x84\x80", 0), std::nullopt); // U+E100 is ordinary text
    EXPECT_EQ(ConColor::CodeAt("\xEE\x83", 0), std::nullopt);     // cut short
}

TEST(ConsoleLineParser, SplitsRunsColoursAndLineBreaks)
{
    struct Case {
        std::string text;
        bool newLine;
        std::string expected;
    };
    const Case cases[] = {
        {"A" + red + "B" + green + "C", true, "[7/0]A[12/0]B[10/0]C|"},
        {"x\ry", false, "[7/0]xy"},
        {"x\ny", false, "[7/0]x\ny"},
        {"a\r\nb", true, "[7/0]a|[7/0]b|"},
        {"a\r", false, "[7/0]a"},
        {"\r\r\nb", false, "|[7/0]b"},
        {"", true, "|"},
        {red + "\r\nb", false, "|[12/0]b"}, // colours hold until the call ends
        {"caf\xC3\xA9", false, "[7/0]caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // A new parser for each case keeps a colour left pending by one text out of the next.
        ConsoleLineParser parser;
        Recorder sink;
        // A line feed ends a line only right after a carriage return, and other carriage returns
        // vanish: "\r\r\nb" gives one line end and then b.
        parser.Parse(c.text, c.newLine, sink);
        EXPECT_EQ(sink.events, c.expected) << c.text;
    }
}

TEST(ConsoleLineParser, ColourSwitchCarriesOverOnlyWithinALine)
{
    ConsoleLineParser parser;
    Recorder sink;
    parser.Parse("a" + red, false, sink);
    parser.Parse("b", true, sink);
    parser.Parse("c" + red, true, sink);
    parser.Parse("d", true, sink);
    // Red at the end of an unfinished line colours the b of the next call, but red before a line
    // end is dropped, so d is back to 7.
    EXPECT_EQ(sink.events, "[7/0]a[12/0]b|[7/0]c|[7/0]d|");
}
