#include "../engine/ManualEngineTime.h"

#include "engine/console/ConsoleDisplay.h"
#include "engine/output/ConsoleOutput.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Zividuz::Engine;

// Another thread logs (as the collision thread does) while the main thread reads the ring the
// way the panel's repaint does and submits a command whose echo goes through the same lines.
TEST(ConsoleRingThreads, LinesFromAnotherThreadAndThePanelsReadingNeverRace)
{
    TestSupport::ManualEngineTime clock;
    ConsoleDisplay console(clock, {});
    ConsoleOutput output(nullptr, nullptr, false, &console);
    Out::AttachConsoleDisplay(&output);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
            Out::Log("Physics thread line", i);
        done = true;
    });
    CommandLine line(nullptr, clock);
    size_t seen = 0;
    while (!done) {
        for (int32_t index : console.VisibleLines())
            seen += console.LineParts(index).size();
        line.OnTextInput(U'\r', Framework::Keys::Enter);
    }
    writer.join();
    Out::DetachConsoleDisplay(&output);
    EXPECT_EQ(console.TotalLines(), ConsoleDisplay::maxLines);
    (void)seen;
}
