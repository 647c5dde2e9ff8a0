#include "ConsoleTestSupport.h"

#include "engine/output/ConColor.h"

#include <gtest/gtest.h>

using namespace ConsoleTesting;
using Framework::Keys;
using S = std::vector<std::string>;

namespace {
std::string Colour(uint8_t code)
{
    return ConColor::FromCode(code);
}
} // namespace

TEST(ConsoleRing, ColourCharactersColourTheTextUpToTheEndOfTheCall)
{
    ConsoleFixture f;
    f.output.WriteLine("A" + Colour(0xC0) + "B" + Colour(0xA0) + "C");
    f.output.WriteLine("D");
    EXPECT_EQ(f.Line(0), (S{"7/0:A", "12/0:B", "10/0:C"}));
    EXPECT_EQ(f.Line(1), (S{"7/0:D"}));

    // A switch at the very end of a Write carries to the next call; a WriteLine's does not.
    f.output.Write("E" + Colour(0xE0));
    f.output.WriteLine("F");
    f.output.WriteLine("G" + Colour(0xE0));
    f.output.WriteLine("H");
    EXPECT_EQ(f.Line(2), (S{"7/0:E", "14/0:F"}));
    EXPECT_EQ(f.Line(4), (S{"7/0:H"}));

    // CR LF breaks, a lone CR is dropped, a lone LF is text.
    f.output.WriteLine("x\ry");
    f.output.WriteLine("x\ny");
    f.output.Write("p\r\nq");
    f.output.WriteLine("");
    EXPECT_EQ(f.Line(5), (S{"7/0:xy"}));
    EXPECT_EQ(f.Line(6), (S{"7/0:x\ny"}));
    EXPECT_EQ(f.Line(7), (S{"7/0:p"}));
    EXPECT_EQ(f.Line(8), (S{"7/0:q"}));
    EXPECT_EQ(f.console.TotalLines(), 9);
}

TEST(ConsoleRing, KeepsTheLastHundredLinesAndTheViewFollowsTheBottom)
{
    ConsoleFixture f;
    for (int i = 0; i < 105; ++i)
        f.output.WriteLine("line " + std::to_string(i));
    f.output.Write("being written");
    EXPECT_EQ(f.console.TotalLines(), 100);
    // The oldest kept line is still whole, not overwritten by the one being written.
    EXPECT_EQ(f.Line(0), (S{"7/0:line 5"}));
    EXPECT_EQ(f.Line(99), (S{"7/0:line 104"}));
    EXPECT_EQ(f.Line(100), (S{"7/0:being written"}));

    // The panel shows the last ten finished lines.
    const std::vector<int32_t> visible = f.console.VisibleLines();
    ASSERT_EQ(visible.size(), 10u);
    EXPECT_EQ(f.console.ViewPosition(), 100);
    EXPECT_EQ(f.console.LineParts(90)[0].text, "line 95");
}

TEST(ConsoleRing, PageUpHoldsTheViewUntilItFillsAndScrollsEverySixSteps)
{
    ConsoleFixture f;
    for (int i = 0; i < 3; ++i)
        f.output.WriteLine("x");
    f.console.Toggle();
    f.console.Update(Held({Keys::PageUp}));
    EXPECT_EQ(f.console.ViewPosition(), 10);
    for (int i = 3; i < 10; ++i)
        f.output.WriteLine("x");
    // Lines 4 to 10 arrive below a view that no longer follows; from then on it moves again.
    EXPECT_EQ(f.console.ViewPosition(), 10);
    f.output.WriteLine("x");
    EXPECT_EQ(f.console.ViewPosition(), 11);

    for (int i = 0; i < 30; ++i)
        f.output.WriteLine("y");
    const int32_t start = f.console.ViewPosition();
    int32_t moves = 0;
    int32_t last = start;
    for (int step = 0; step < 12; ++step) {
        f.console.Update(Held({Keys::PageUp}));
        if (f.console.ViewPosition() != last)
            ++moves;
        last = f.console.ViewPosition();
    }
    EXPECT_EQ(moves, 2); // steps 0 and 6
    EXPECT_EQ(last, start - 2);
}

TEST(ConsoleSlide, TheHotkeyTogglesOnPressAndTheConsoleCountsAsOpenUntilTheSlideEnds)
{
    ConsoleFixture f;
    f.console.Update(Held({Keys::OemTilde}));
    EXPECT_TRUE(f.console.IsDisplayed());
    f.console.Update(Held({Keys::OemTilde})); // held: no second toggle
    f.clock.time = 0.075;
    EXPECT_FLOAT_EQ(f.console.GetCurrentPosition(), 0.5f);
    f.clock.time = 0.2;
    EXPECT_FLOAT_EQ(f.console.GetCurrentPosition(), 1.0f);

    f.console.Update(Held({}));
    f.console.Update(Held({Keys::OemTilde}));
    f.clock.time = 0.3;
    f.console.Update(Held({}));
    EXPECT_TRUE(f.console.IsDisplayed()); // still sliding shut
    // A level starting during the closing slide does not open it again.
    f.console.Hide();
    f.clock.time = 0.36;
    f.console.Update(Held({}));
    EXPECT_FALSE(f.console.IsDisplayed());
    f.console.Hide(); // closed: nothing
    f.console.Update(Held({}));
    EXPECT_FALSE(f.console.IsDisplayed());

    // A toggle during a slide starts from where it is.
    f.clock.time = 1.0;
    f.console.Toggle();
    f.clock.time = 1.05;
    const float reached = f.console.GetCurrentPosition();
    f.console.Toggle();
    EXPECT_FLOAT_EQ(f.console.GetCurrentPosition(), reached);
    f.clock.time = 1.05 + 0.15;
    EXPECT_FLOAT_EQ(f.console.GetCurrentPosition(), 0.0f);
}
