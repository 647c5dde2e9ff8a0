/*
 * Tests the way from the command line to the running host: parsing options, the start delay,
 * restarts, and how a failure reaches the log, the error stream and the exit code. Program gets
 * its sleep function and its hosts from an environment, so the tests replace both with recorders
 * and neither wait nor start an engine. Parsed options are kept by CLIParser itself rather than by
 * a returned object, and consuming one removes it, which the restart test relies on.
 */
#include "CLIParser.h"
#include "Program.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngineHost.h"
#include "engine/output/Logger.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace Zividuz;

namespace {

struct Expect {
    CLIArgument key;
    std::optional<std::string> value; // nullopt: not stored
};

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<Expect> expected;
};

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, StoresOptionsAsGiven)
{
    CLIParser::Parse(GetParam().args);
    for (const Expect& e : GetParam().expected) {
        // A marker instead of an empty string, so the test also notices when a missing option
        // overwrites the caller's value.
        std::string value = "untouched";
        const bool present = CLIParser::ConsumeArgument(e.key, value);
        EXPECT_EQ(present, e.value.has_value()) << static_cast<int>(e.key);
        EXPECT_EQ(value, e.value.value_or("untouched")) << static_cast<int>(e.key);
    }
}

// An option with a value takes the next argument as it is, even one that looks like an option.
// After "-runmod -level Lab", "-level" is the mod's name and "Lab" is a stray word, so LEVEL stays
// unset. The flag -disablemods takes nothing, so a following -level still counts. The lambda names
// the tests, so the names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    testing::Values(
        ParseCase{"LevelAsLastArgumentIsIgnored", {"-level"}, {{CLIArgument::LEVEL, std::nullopt}}},
        ParseCase{"DisableModsDoesNotSwallowTheNext",
                  {"-disablemods", "-level", "Lab"},
                  {{CLIArgument::DISABLEMODS, ""}, {CLIArgument::LEVEL, "Lab"}}},
        ParseCase{"RunmodTakesTheNextArgumentWhateverItIs",
                  {"-runmod", "-level", "Lab"},
                  {{CLIArgument::RUNMOD, "-level"}, {CLIArgument::LEVEL, std::nullopt}}},
        ParseCase{"OptionsAreCaseSensitiveAndUnknownOnesIgnored",
                  {"-LEVEL", "A", "x", "-delay", "2000"},
                  {{CLIArgument::LEVEL, std::nullopt}, {CLIArgument::DELAY, "2000"}}},
        ParseCase{"RepeatedOptionKeepsTheLastValue",
                  {"-level", "A", "-level", "B"},
                  {{CLIArgument::LEVEL, "B"}}},
        ParseCase{"FullPathModName",
                  {"-runmod", "/home/a/mods/My Mod"},
                  {{CLIArgument::RUNMOD, "/home/a/mods/My Mod"}, {CLIArgument::DISABLEMODS, std::nullopt}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CommandLine, SecondConsumeOfTheSameOptionFails)
{
    const std::vector<std::string> args{"-level", "Lab"};
    CLIParser::Parse(args);
    std::string value;
    EXPECT_TRUE(CLIParser::ConsumeArgument(CLIArgument::LEVEL, value));
    value = "kept";
    EXPECT_FALSE(CLIParser::ConsumeArgument(CLIArgument::LEVEL, value));
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(CLIParser::ConsumeArgument(CLIArgument::LEVEL));
}

TEST(CommandLine, DelayValues)
{
    // Values over 5000 are capped, while whatever isn't a whole number gives 0. Spaces around the
    // number and a plus sign are accepted; trailing letters are not. A number too large for an int
    // counts as unreadable, so it gives 0 and not the cap.
    const std::pair<const char*, int> cases[] = {
        {"7000", 5000}, {"5000", 5000}, {"2000", 2000}, {" +2000 ", 2000}, {"abc", 0},
        {"", 0},        {"-5", 0},      {"20x", 0},     {"99999999999", 0},
    };
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(Program::DelayMilliseconds(text), ms) << text;
}

// A host that records what Main does with it.
struct RecordingHost : Engine::IEngineHost {
    // The list belongs to the MainRun, since the host is destroyed before the test looks at the
    // events.
    std::vector<std::string>& events;
    Engine::Logger* log;
    std::function<void()> onRun;
    RecordingHost(std::vector<std::string>& events, Engine::Logger* log, std::function<void()> onRun)
        : events(events), log(log), onRun(std::move(onRun)) { events.push_back("create"); }
    void Run() override
    {
        events.push_back("run");
        // Calling an empty std::function would throw, so a host without an action simply returns
        // from Run.
        if (onRun)
            onRun();
    }
    Engine::Logger* Log() override { return log; }
    void Dispose() override { events.push_back("dispose"); }
};

// One scripted start of the program: runs says what each host does, events and sleeps say what
// happened.
struct MainRun {
    std::vector<std::string> events;
    std::vector<int> sleeps;
    std::vector<std::function<void()>> runs; // one per host, in order
    // Borrowed from the test; null means that the host has no log to offer.
    Engine::Logger* log = nullptr;

    size_t made = 0;

    Program::Environment Environment()
    {
        // The lambdas below hold this object's address, so it must stay in place until the program
        // returns.
        made = 0;
        Program::Environment environment;
        environment.setWorkingDirectory = false;
        environment.sleep = [this](int ms) { sleeps.push_back(ms); };
        environment.createHost = [this]() -> std::unique_ptr<Engine::IEngineHost> {
            // Hosts beyond the end of the list get no action, so a test that needs a plain run can
            // leave runs empty.
            auto onRun = made < runs.size() ? runs[made] : std::function<void()>();
            ++made;
            return std::make_unique<RecordingHost>(events, log, onRun);
        };
        return environment;
    }
    void operator()(std::vector<std::string> args) { Program::Main(args, Environment()); }
    // Run turns a failure into an exit code and a line on the stream, whereas the call operator
    // goes through Main and lets the exception out.
    int Run(std::vector<std::string> args, std::ostream& errors) { return Program::Run(args, Environment(), errors); }
};

std::string ReadLog(const std::filesystem::path& file)
{
    // Binary mode keeps the "\r\n" line ends, which the tests compare.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramMain, DelayIsCappedAndBadValuesDoNotWait)
{
    const std::pair<std::vector<std::string>, std::vector<int>> cases[] = {
        {{"-delay", "7000"}, {5000}},
        {{"-delay", "2000"}, {2000}},
        {{"-delay", "abc"}, {}},
        {{"-delay"}, {}},
        {{"-level", "A"}, {}},
    };
    for (const auto& [args, sleeps] : cases) {
        MainRun run;
        run(args);
        // For values that give no delay the list must be empty: sleep isn't called at all, not
        // even with 0.
        EXPECT_EQ(run.sleeps, sleeps) << args.back();
        EXPECT_EQ(run.events, (std::vector<std::string>{"create", "run", "dispose"}));
    }
}

TEST(ProgramMain, RestartCreatesAFreshHostAndConsumedOptionsStayConsumed)
{
    MainRun run;
    std::vector<bool> levelSeen;
    const auto takeLevel = [&] { levelSeen.push_back(CLIParser::ConsumeArgument(CLIArgument::LEVEL)); };
    // The first two hosts ask for a restart and the third doesn't, so three are made. The
    // arguments are parsed once, so the first host consumes LEVEL and the later two no longer find
    // it.
    run.runs = {[&] { takeLevel(); Program::Restart(); }, [&] { takeLevel(); Program::Restart(); }, takeLevel};
    run({"-level", "Lab"});
    EXPECT_EQ(run.events, (std::vector<std::string>{"create", "run", "dispose", "create", "run", "dispose",
                                                    "create", "run", "dispose"}));
    EXPECT_EQ(levelSeen, (std::vector<bool>{true, false, false}));
    // The request must be cleared by the end, or it would carry over into the next start in this
    // process.
    EXPECT_FALSE(Program::MustRestart());
}

TEST(ProgramMain, FailureLeavingTheLoopIsLoggedAsTwoLinesThenRethrownAfterDispose)
{
    TestSupport::TempDir dir;
    std::filesystem::path file;
    {
        // The inner block destroys the logger before the file is read.
        Engine::Logger log(dir.Path(), "gamelog.txt");
        file = log.FilePath();
        MainRun run;
        run.log = &log;
        run.runs = {[] { throw std::runtime_error("Too many EndLayer calls."); }};
        EXPECT_THROW(run({}), std::runtime_error);
        // The exception reaches the caller, yet "dispose" is already in the list: the host is
        // disposed on the way out.
        EXPECT_EQ(run.events, (std::vector<std::string>{"create", "run", "dispose"}));
    }
    const std::string log = ReadLog(file);
    // The message line, then the stack as its own line.
    EXPECT_EQ(log.rfind("Too many EndLayer calls.\r\n   at ", 0), 0u) << log;
}

TEST(ProgramRun, AFailureEndsWithItsMessageOnOneErrorLineAndExitCodeOne)
{
    struct Case {
        std::function<void()> run;
        int exitCode;
        std::string errors;
    };
    // The error must fit on one line, so "\r" and "\n" each become a space, which explains the two
    // spaces after the full stop. A thrown value that is no std::exception has no message and is
    // reported by its type, here int.
    const Case cases[] = {
        {[] {}, 0, ""},
        {[] { throw Engine::EngineException("Mod not found: \"/no/such\".\r\nSee the log."); }, 1,
         "Mod not found: \"/no/such\".  See the log.\n"},
        {[] { throw 42; }, 1, "int\n"},
    };
    for (const Case& c : cases) {
        MainRun run;
        run.runs = {c.run};
        std::ostringstream errors;
        EXPECT_EQ(run.Run({}, errors), c.exitCode);
        EXPECT_EQ(errors.str(), c.errors);
        EXPECT_EQ(run.events, (std::vector<std::string>{"create", "run", "dispose"}));
    }
}

} // namespace

// Outside the anonymous namespace and never inlined, so the stack can name it.
[[gnu::noinline]] void ThrowFromTheLevelReader()
{
    throw Engine::EngineException("Level \"Lab\" is damaged");
}

namespace {

TEST(ProgramMain, TheCrashLogShowsTheStackWhereTheFailureWasRaised)
{
    TestSupport::TempDir dir;
    std::filesystem::path file;
    {
        Engine::Logger log(dir.Path(), "gamelog.txt");
        file = log.FilePath();
        MainRun run;
        run.log = &log;
        // The lambda calls the named function, so the throw has a frame of its own that the log
        // can show.
        run.runs = {[] { ThrowFromTheLevelReader(); }};
        std::ostringstream errors;
        EXPECT_EQ(run.Run({}, errors), 1);
    }
    const std::string log = ReadLog(file);
    EXPECT_EQ(log.rfind("Level \"Lab\" is damaged\r\n   at ", 0), 0u) << log;
    // The frame has to appear by its readable name, somewhere in the stack and not necessarily
    // first, as frames of the throw itself may come before it.
    EXPECT_NE(log.find("   at ThrowFromTheLevelReader()\r\n"), std::string::npos) << log;
}

} // namespace
