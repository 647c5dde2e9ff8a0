/*
 * Captures console output as plain strings for comparison and supplies a command line that runs on
 * a manual clock.
 */
#pragma once
// The console lines Out writes while it lives, without their colour switches, and a command
// line to submit to.
#include "ConsoleTestSupport.h"

#include "engine/output/ConColor.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <string>
#include <utility>
#include <vector>

namespace ConsoleTesting {

struct RecordedLines : IConsoleDisplay {
    std::vector<std::string> lines;
    RecordedLines() { Out::AttachConsoleDisplay(this); }
    ~RecordedLines() override { Out::DetachConsoleDisplay(this); }
    RecordedLines(const RecordedLines&) = delete;
    RecordedLines& operator=(const RecordedLines&) = delete;
    void Parse(std::string_view text, bool) override
    {
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (ConColor::CodeAt(text, i)) {
                // A colour switch takes three characters: two are skipped here and the third by
                // the loop's own increment.
                i += 2;
                continue;
            }
            plain.push_back(text[i]);
        }
        lines.push_back(plain);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

struct CommandLineFixture {
    // The clock and font are declared before line, which is given a raw font pointer, so that both
    // outlive it.
    TestSupport::ManualEngineTime clock;
    std::unique_ptr<Framework::SpriteFont> font = FixedFont();
    CommandLine line{font.get(), clock};
};

} // namespace ConsoleTesting
