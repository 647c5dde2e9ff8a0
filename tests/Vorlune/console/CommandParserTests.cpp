/*
 * Drives CommandParser from command text to callback and checks both ends: the arguments the
 * callback received and the error lines written through Out. The fixture registers four commands,
 * and its tests submit text through Run or by typing into the command line the parser was built
 * with. Run empties the recorded output on each call, while calls keeps growing until a test
 * clears it. The remaining tests need no fixture and check usage texts and the conversion of
 * single arguments.
 */
#include "CommandTestSupport.h"

#include "engine/console/CommandParser.h"
#include "engine/display/PixelScalingMode.h"
#include "engine/console/GameCommands.h"

#include <gtest/gtest.h>

using namespace ConsoleTesting;
using Args = std::span<const CommandParser::ArgumentValue>;

namespace {

// CommandLineFixture is a base so that line exists before parser is built on it; out comes first
// among the members, so it stays attached for the parser's whole life.
struct ParserFixture : testing::Test, CommandLineFixture {
    RecordedLines out;
    CommandParser parser{line, nullptr};
    // Each call: the count given and the argument texts.
    std::vector<std::vector<std::string>> calls;

    ParserFixture()
    {
        // Copies the values into strings at once, because the next call of the same command reuses
        // the argument array. The loop goes by n rather than the span's size, so "pair 1" records
        // {"1", "1:1"}.
        auto record = [this](int32_t n, Args values) {
            std::vector<std::string> call{std::to_string(n)};
            for (int32_t i = 0; i < n; ++i)
                call.push_back(std::to_string(values[static_cast<size_t>(i)].id) + ":" +
                               values[static_cast<size_t>(i)].StringValue());
            calls.push_back(call);
        };
        // A number before the parameter list is the minimum count: help takes 0 or 1 arguments and
        // pair 1 or 2, while load_level without it needs all of its parameters.
        parser.Add("help", record, 0, {CommandParser::Arg<std::string>("command")});
        parser.Add("load_level", record, {CommandParser::Arg<std::string>("file_name")});
        parser.Add("pair", record, 1, {CommandParser::Arg<int32_t>("a"), CommandParser::Arg<float>("b")});
        parser.Add("fail", [](int32_t, Args) { throw std::runtime_error("broken"); }, {});
    }
    std::vector<std::string> Run(std::string_view text)
    {
        parser.OnCommandEnter(line, std::string(text));
        return out.Take();
    }
};

} // namespace

TEST_F(ParserFixture, LinesReachTheirCommandOrAnErrorLine)
{
    using Lines = std::vector<std::string>;
    using Calls = std::vector<std::vector<std::string>>;
    // Argument ids count from 1. The command name ignores case, but arguments keep theirs, so
    // LOAD_LEVEL arrives as typed. A backslash stays in the text unless a blank follows it. A line
    // of blanks still reaches the lookup, with an empty name.
    const struct {
        const char* text;
        Lines lines;
        Calls calls;
    } cases[] = {
        {"HELP", {}, {{"0"}}},
        {"  help   LOAD_LEVEL \t", {}, {{"1", "1:LOAD_LEVEL"}}},
        {R"(load_level my\ level)", {}, {{"1", "1:my level"}}},
        // Only the first blank after a backslash is kept; the rest of the run separates.
        {R"(pair 1\  2)", {}, {{"2", "1:1 ", "2:2"}}},
        {R"(load_level a\b)", {}, {{"1", "1:a\\b"}}},
        {"load_level", {"ERROR: Command load_level expects 1 arguments, got 0"}, {}},
        {"help a b", {"ERROR: Command help expects 0 to 1 arguments, got 2"}, {}},
        {"pair 1 2 3", {"ERROR: Command pair expects 1 to 2 arguments, got 3"}, {}},
        {"nothing here", {"ERROR: Unknown command: nothing"}, {}},
        {"   ", {"ERROR: Unknown command: "}, {}},
        {"fail", {"ERROR: An exception occured: broken"}, {}},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(Run(c.text), c.lines) << c.text;
        EXPECT_EQ(calls, c.calls) << c.text;
    }
}

TEST_F(ParserFixture, EachCommandReusesItsArgumentArray)
{
    std::vector<const CommandParser::ArgumentValue*> arrays;
    // The lambda refers to the local arrays while parser belongs to the fixture, so keep must not
    // run after this body ends.
    parser.Add("keep", [&](int32_t, Args values) { arrays.push_back(values.data()); }, 0,
               {CommandParser::Arg<std::string>("x")});
    Run("keep a");
    Run("keep b");
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[0], arrays[1]);
}

TEST_F(ParserFixture, ASecondRegistrationOfANameIsAProgrammingError)
{
    // Help differs from help only in case, which is enough to collide. The rejected call leaves
    // the list unchanged, in order of registration.
    EXPECT_THROW(parser.Add("Help", [](int32_t, Args) {}, {}), std::logic_error);
    EXPECT_EQ(parser.GetMnemonics(), (std::vector<std::string>{"help", "load_level", "pair", "fail"}));
}

TEST_F(ParserFixture, AFailingCommandLeavesTheConsoleUsable)
{
    EXPECT_EQ(Run("fail"), std::vector<std::string>{"ERROR: An exception occured: broken"});
    Run("help");
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ParserFixture, TheCommandLineHandsEnteredTextToTheParser)
{
    for (char c : std::string_view(R"(load_level my\ level)"))
        line.OnTextInput(static_cast<char32_t>(c), Framework::Keys::None);
    line.OnTextInput(U'\r', Framework::Keys::Enter);
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"1", "1:my level"}}));
}

TEST(CommandParser, UsageTextsCarryTheMarkers)
{
    using P = CommandParser;
    EXPECT_EQ(P::GenerateDescription("gc", 0, {}), "gc \u0380\u0370");
    EXPECT_EQ(P::GenerateDescription("help", 0, {P::Arg<std::string>("command")}),
              "help \u0380[?\u0370command\u0380:\u03A0string\u0380]\u0370");
    // With a minimum of 2 the third and fourth parameters get the question mark. A bool shows no
    // type text, and an enumeration lists its names without spaces, unlike the error message for a
    // bad value.
    EXPECT_EQ(P::GenerateDescription("x", 2,
                                     {P::Arg<int32_t>("w"), P::Arg<float>("f"), P::Arg<bool>("b"),
                                      P::Arg<Zividuz::Engine::PixelScalingMode>("m")}),
              "x \u0380[\u0370w\u0380:\u03B0integer\u0380] [\u0370f\u0380:\u03C0float\u0380] "
              "[?\u0370b\u0380:\u0380] [?\u0370m\u0380:\u03D0CRISPY_PIXELS,STRETCHED_PIXELS,CRT_EFFECT\u0380]\u0370");
}

TEST(CommandParser, ArgumentsParseInTheInvariantFormOrFailNamingTheirPosition)
{
    using V = CommandParser::ArgumentValue;
    // An empty optional means the conversion must throw. 2147483648 is one past the int32_t range
    // yet exact as a float, and 1e99 is too large for either.
    const struct {
        const char* text;
        std::optional<int32_t> integer;
        std::optional<float> number;
    } cases[] = {
        {"42", 42, 42.0f},
        {"-7", -7, -7.0f},
        {"+3", 3, 3.0f},
        {"0.5", std::nullopt, 0.5f},
        {"-1.5e2", std::nullopt, -150.0f},
        {"1,000.25", std::nullopt, 1000.25f},
        {"0,5", std::nullopt, 5.0f}, // "," groups digits, never a decimal separator
        {"1.5,0", std::nullopt, std::nullopt},
        {",5", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e99", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, 2147483648.0f},
        {"", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const V value{3, c.text};
        if (c.integer)
            EXPECT_EQ(value.IntValue(), *c.integer) << c.text;
        else
            EXPECT_THROW(
                {
                    try {
                        value.IntValue();
                    } catch (const CommandArgumentError& e) {
                        EXPECT_STREQ(e.what(), "Argument 3 expects integer.");
                        // Rethrown so that EXPECT_THROW still sees the exception after its text
                        // was checked.
                        throw;
                    }
                },
                CommandArgumentError)
                << c.text;
        if (c.number)
            EXPECT_EQ(value.FloatValue(), *c.number) << c.text;
        else
            EXPECT_THROW(
                {
                    try {
                        value.FloatValue();
                    } catch (const CommandArgumentError& e) {
                        EXPECT_STREQ(e.what(), "Argument 3 expects float.");
                        throw;
                    }
                },
                CommandArgumentError)
                << c.text;
    }
}

TEST(CommandParser, EnumerationsMatchTheirNamesInAnyCaseOrANamedNumber)
{
    using Zividuz::Engine::PixelScalingMode;
    using V = CommandParser::ArgumentValue;
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((V{1, "crt_effect"}.GetEnumValue<PixelScalingMode>()), PixelScalingMode::CRT_EFFECT);
    EXPECT_EQ((V{1, "Stretched_Pixels"}.GetEnumValue<PixelScalingMode>()), PixelScalingMode::STRETCHED_PIXELS);
    EXPECT_EQ((V{1, "1"}.GetEnumValue<PixelScalingMode>()), PixelScalingMode::STRETCHED_PIXELS);
    // 3 and -1 are well-formed numbers but match no enumerator, so they fail like an unknown name.
    for (const char* bad : {"soft", "3", "-1", ""}) {
        try {
            V{2, bad}.GetEnumValue<PixelScalingMode>();
            ADD_FAILURE() << bad;
        } catch (const CommandArgumentError& e) {
            EXPECT_STREQ(e.what(), "Argument 2 expects CRISPY_PIXELS, STRETCHED_PIXELS, CRT_EFFECT") << bad;
        }
    }
}
