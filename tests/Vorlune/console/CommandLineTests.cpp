#include "ConsoleTestSupport.h"

#include "engine/output/Out.h"

#include <gtest/gtest.h>

using namespace ConsoleTesting;
using Framework::Keys;

namespace {

struct LineFixture : testing::Test {
    TestSupport::ManualEngineTime clock;
    std::unique_ptr<Framework::SpriteFont> font = FixedFont();
    CommandLine line{font.get(), clock};
    std::vector<std::string> commands;
    ConsoleDisplay console{clock, {}};
    ConsoleOutput output{nullptr, nullptr, false, &console};

    LineFixture()
    {
        Out::AttachConsoleDisplay(&output);
        line.OnCommandEnter.Add([this](CommandLine&, const std::string& c) { commands.push_back(c); });
    }
    ~LineFixture() override { Out::DetachConsoleDisplay(&output); }
    void Type(std::string_view text)
    {
        for (char c : text)
            line.OnTextInput(static_cast<char32_t>(c), Keys::None);
    }
    void Press(Keys key, char32_t c = 0) { line.OnTextInput(c, key); }
};

} // namespace

TEST_F(LineFixture, EditingKeysMoveTheCaretAndChangeTheText)
{
    Type("load_levl");
    Press(Keys::Back);
    Type("el x");
    EXPECT_EQ(line.Text(), "load_level x");
    line.CaretHome();
    Press(Keys::Delete);
    EXPECT_EQ(line.Text(), "oad_level x");
    line.CaretEnd();
    Press(Keys::Delete); // caret past the text: nothing
    line.CaretLeft();
    line.CaretLeft();
    Press(Keys::Back);
    EXPECT_EQ(line.Text(), "oad_leve x");
    EXPECT_EQ(line.CaretPosition(), 8);
    // The caret sits after ">" and eight 6-pixel characters.
    EXPECT_EQ(line.CaretPositionPixels(), 54);

    // The hotkey's own character and Escape never reach the line; a character the font lacks is dropped.
    Press(Keys::OemTilde, U'`');
    Press(Keys::Escape, U'\x1B');
    line.OnTextInput(U'\u00E9', Keys::None);
    EXPECT_EQ(line.Text(), "oad_leve x");
}

TEST_F(LineFixture, EnterEchoesAndRunsOnlyANonEmptyLine)
{
    Press(Keys::Enter, U'\r');
    EXPECT_TRUE(commands.empty());
    Type("help");
    Press(Keys::Enter, U'\r');
    EXPECT_EQ(commands, std::vector<std::string>{"help"});
    EXPECT_EQ(line.Text(), "");
    ASSERT_EQ(console.TotalLines(), 2);
    // The echo: dark gray ">" and the command; the empty line echoes only ">".
    EXPECT_EQ(console.LineParts(0)[0].text, ">");
    EXPECT_EQ(console.LineParts(1)[0].text, ">help");
    EXPECT_EQ(console.LineParts(1)[0].foregroundColor, 8);
}

TEST_F(LineFixture, HistoryRecallsUpToTheFirstAndDownReturnsToAnEmptyLine)
{
    line.PreviousCommand(); // empty history: nothing
    EXPECT_EQ(line.Text(), "");
    Type("first");
    Press(Keys::Enter, U'\r');
    Type("second");
    Press(Keys::Enter, U'\r');
    const char* ups[] = {"second", "first", "first"};
    for (const char* expected : ups) {
        line.PreviousCommand();
        EXPECT_EQ(line.Text(), expected);
    }
    line.NextCommand();
    EXPECT_EQ(line.Text(), "second");
    line.NextCommand();
    EXPECT_EQ(line.Text(), "");
}

TEST_F(LineFixture, HeldArrowKeysRepeatByTheStrokeDelay)
{
    Type("abcdef");
    int32_t moves = 0;
    int32_t last = line.CaretPosition();
    // One second of held Left: the press, again after a third of a second, then every twelfth.
    for (int step = 0; step < 60; ++step) {
        clock.time = step / 60.0;
        line.Update(Held({Keys::Left}));
        if (line.CaretPosition() != last)
            ++moves;
        last = line.CaretPosition();
    }
    EXPECT_EQ(moves, 6); // limited by the text, which the repeats would pass
    EXPECT_EQ(line.CaretPosition(), 0);
}

TEST_F(LineFixture, TheLineHoldsAtMostItsCapacity)
{
    for (int i = 0; i < CommandLine::maxLength + 10; ++i)
        line.OnTextInput(U'a', Keys::None);
    EXPECT_EQ(line.Text().size(), static_cast<size_t>(CommandLine::maxLength));
}
