// Level and engine scripts through the real host and the real worlds: which file runs, what its
// entries say, what a failed run keeps, and what each script function reaches in the engine.
#include "../../host/gl/GameWorldHost.h"

#include "scripting/graph/EngineScriptContext.h"
#include "scripting/graph/GameScriptAPI.h"
#include "scripting/graph/GameScriptContext.h"
#include "scripting/graph/GameScriptFile.h"
#include "scripting/graph/GraphParser.h"
#include "scripting/graph/ScriptEnvironment.h"
#include "scripting/graph/StringCharacterReader.h"

#include "engine/camera/CameraSweep.h"
#include "engine/console/ConsoleDisplay.h"
#include "engine/display/DisplayModes.h"
#include "engine/input/GameInput.h"
#include "engine/objects/GameObject.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/SandboxWorld.h"
#include "saves/SaveManager.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace Logic = Zividuz::Gameplay::Logic;
using Zividuz::Engine::EngineSystem;
using Zividuz::Engine::ScriptErrorInfo;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Scripting::GameScriptFile;
using Zividuz::Scripting::GraphTree;

// Creates the parent folders first because an ofstream opens no file in a folder that does not
// exist. Binary mode keeps line ends as given, and the temporary stream closes at the end of the
// statement, so a script is complete on disk before the host is told to read it.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Copies the whole fixture byte for byte. A file that cannot be opened gives an empty string, not
// an exception, so a misspelled name shows up later, in the expectations of the calling test.
std::string Fixture(const std::string& name)
{
    std::ifstream in(TestSupport::SourceDir() / "tests/fixtures/content/Scripts" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses and runs on the context; the first error's message, empty when none.
std::string RunScript(const std::string& text, Zividuz::Scripting::IScriptContext& context)
{
    // One try spans parsing and running, so a syntax error and a failing instruction both come
    // back as text. Whatever the script did before the throw stays done on the engine behind the
    // context.
    try {
        Zividuz::Scripting::GraphParser parser;
        Zividuz::Scripting::StringCharacterReader reader(text);
        GraphTree tree = parser.Parse(reader);
        tree.Execute(context);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Looks at direct outgoing connections and in one direction: with jar -> gate -> sprout, jar and
// gate are connected, but jar and sprout are not. The source node is dereferenced, so callers must
// know that it is not null.
bool Connected(const Logic::CircuitNode* from, const Logic::CircuitNode* to)
{
    const auto& out = from->Destinations();
    return std::find(out.begin(), out.end(), to) != out.end();
}

// A mod folder, made before the host reads "-runmod".
struct ModFolder {
    ModFolder()
    {
        // The member below is declared after this constructor but is still built before its body
        // runs, so the temporary folder exists when the settings are written into it.
        std::ofstream(mod.Path() / "settings.json") << R"({"title": "Scripted", "firstLevel": "script_level", "savePrefix": "scripted"})";
    }
    TestSupport::TempDir mod;
};

class ScriptHostGL : protected ModFolder, public HostTest::GameWorldHost {
protected:
    ScriptHostGL() : GameWorldHost({"-runmod", mod.Path().string()}) {}

    // The mod's level script for script_level, then the level started fresh.
    GameWorld* Start(const std::string& script, const std::string& level = "script_level")
    {
        // The script has to be on disk before the level is asked for, since making the world is
        // what reads and runs it.
        Write(mod.Path() / "Scripts" / (level + ".vgs"), script);
        // The first call in a test finishes the host's start-up loading; a later call finds that
        // done and goes straight to the level.
        if (host->IsLoading())
            Load();
        host->LoadLevel(level, nullptr);
        // LoadLevel only schedules the new mode. This update of one step makes the switch, so the
        // world returned below is the new one, with its script already run.
        host->Update(HostTest::Frame(Zividuz::Engine::EngineSystem::stepTicks));
        return Current();
    }
    const GameScriptFile& File() const
    {
        // Throws where a test body would use ASSERT, because the fatal gtest macros need a
        // function that returns void. The test framework reports the exception as a failure of the
        // running test.
        auto* file = dynamic_cast<const GameScriptFile*>(Current()->LevelScript());
        if (!file)
            throw std::runtime_error("the world kept no script file");
        return *file;
    }
    // Returns a copy, so a list taken before further frames or a reload does not change under the
    // test.
    std::vector<ScriptErrorInfo> Entries() const { return File().GetErrors(); }
    Zividuz::Scripting::ScriptContext& Context() const
    {
        // A run that failed has dropped its context, so a null here means the script broke. The
        // first entry's message goes into the exception to show why, and the empty check keeps the
        // index valid when nothing was listed.
        if (!File().Context())
            throw std::runtime_error("the run failed: " + (Entries().empty() ? "" : Entries()[0].scriptMessage));
        return *File().Context();
    }
    // A script variable's object as a T.
    template <class T>
    T* Variable(const std::string& name) const
    {
        // The pointer refers to the object the script stored, not to a copy, which is what lets
        // tests compare nodes by address.
        return Context().FindVariable(name, {})->GetValueAs<T>({});
    }
    // Gives null for a name the level does not have, so a test that dereferences the result checks
    // it first.
    Logic::CircuitNode* NodeOf(const std::string& objectName) const
    {
        Zividuz::Engine::GameObject* object = Current()->Level()->FindObject(objectName);
        return object ? object->get_CircuitNode() : nullptr;
    }
};

// The run is not rolled back: instructions 1 and 2 keep their effect in the circuit when
// instruction 3 throws, although the script context itself is gone. The test therefore looks at
// the wiring through the level's objects and not through script variables.
TEST_F(ScriptHostGL, AThirdInstructionThatFailsKeepsTheFirstTwoAndListsOneRedEntryWithoutWarnings)
{
    GameWorld* world = Start(Fixture("third_fails.vgs"));
    ASSERT_NE(world, nullptr);
    const std::vector<ScriptErrorInfo> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].scriptMessage, "Error at 3: Variable not found: nowhere.");
    // Number 12 is the red of the console colours, used for errors; the warnings in the next test
    // use 14, yellow. Errors also carry a stack trace, while warnings leave it empty.
    EXPECT_EQ(entries[0].colour, Zividuz::Engine::ConsoleDisplay::ColorFromConsoleColor(12));
    EXPECT_FALSE(entries[0].stackTrace.empty());
    EXPECT_FALSE(File().IsLoaded());
    EXPECT_EQ(File().Context(), nullptr) << "a failed run drops its context";
    // The first two instructions' wiring stays: jar -> NOT -> sprout.
    Logic::CircuitNode* jar = NodeOf("jar");
    ASSERT_NE(jar, nullptr);
    ASSERT_FALSE(jar->Destinations().empty());
    // The gate has no object name and its variable went with the context, so it is reached as the
    // first destination of the jar.
    Logic::CircuitNode* gate = jar->Destinations()[0];
    EXPECT_EQ(gate->TypeName(), "Not");
    EXPECT_TRUE(Connected(gate, NodeOf("sprout")));
    // The host showed it: the log has the error line and the entry, and the level plays on.
    const std::string log = Log();
    EXPECT_NE(log.find("Error: Error at 3: Variable not found: nowhere."), std::string::npos) << log;
    EXPECT_NE(log.find("Full stack trace has been logged."), std::string::npos);
    // Thirty more frames end on the same world pointer, so the failed script neither stopped the
    // level nor caused it to be loaded again.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Current(), world);
}

TEST_F(ScriptHostGL, ConnectingAPairTwiceGivesOneYellowEntryNamingTheFirstLineAfterTheParsersWarnings)
{
    ASSERT_NE(Start("gate = NOT();\njar -> gate;\njar -> gate;\ncam = SWEEP();\ncam -> [lookout, duration 2, speed 1];\n"),
              nullptr);
    const std::vector<ScriptErrorInfo> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].scriptMessage, "[Warning at 5]: Camera sweep: 'speed' parameter is deprecated.");
    EXPECT_EQ(entries[1].scriptMessage, "[Warning at 3]: Nodes are already connected at line: 2");
    for (const ScriptErrorInfo& entry : entries) {
        EXPECT_EQ(entry.colour, Zividuz::Engine::ConsoleDisplay::ColorFromConsoleColor(14));
        EXPECT_EQ(entry.stackTrace, "");
    }
    EXPECT_NE(File().Context(), nullptr) << "a run with warnings succeeded";
    // The repeated jar -> gate adds nothing to the count, and neither does the sweep's line, so
    // one connection is left from three arrow lines.
    EXPECT_EQ(Context().ConnectionCount(), 1u);
}

TEST_F(ScriptHostGL, ALevelWithoutAScriptShowsOneMissingFileEntryAndPlaysUnwired)
{
    Load();
    // The mod's own level, with no script anywhere.
    fs::create_directories(mod.Path() / "Levels");
    // The copy gives a playable level under a name that no script has. Copying the file and not
    // writing a script is what makes the lookup fail in the mod and in the game's content alike.
    fs::copy_file("Content/Levels/script_level.json", mod.Path() / "Levels/bare.json");
    host->LoadLevel("bare", nullptr);
    host->Update(HostTest::Frame(Zividuz::Engine::EngineSystem::stepTicks));
    ASSERT_NE(Current(), nullptr);
    const std::vector<ScriptErrorInfo> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    // With the file in neither place, the message names the path in the game's own Content folder,
    // absolute and with forward slashes, even though a mod is active. The expected text is built
    // the same way so that it holds in any working directory.
    const std::string expected = "File doesn't exist: " + fs::absolute("Content/Scripts/bare.vgs").lexically_normal().generic_string();
    EXPECT_EQ(entries[0].scriptMessage, expected);
    EXPECT_EQ(entries[0].stackTrace, "");
    // The missing file is an entry of the script and a line in the log; the count makes sure that
    // it is logged once and not repeated.
    EXPECT_EQ(CountOf(Log(), "File doesn't exist: "), 1u);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NE(Current(), nullptr);
}

TEST_F(ScriptHostGL, TheModsScriptRunsAndTheGamesOwnIsNotRead)
{
    ASSERT_NE(Start("Print(\"the mod's script\");\n"), nullptr);
    EXPECT_TRUE(Entries().empty());
    // The root tells which copy was chosen, the mod's or the game's, while the asset name stays
    // relative to that root and would read the same for both.
    EXPECT_EQ(File().RootDirectory(), mod.Path());
    EXPECT_EQ(File().GetAssetFileName(), "Scripts/script_level.vgs");
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "the mod's script"), 1u) << log;
    EXPECT_EQ(CountOf(log, "Executing..."), 2u) << "the engine script and this one";
    // Nothing of the game's script: its delays and sweep are not in the circuit.
    const Logic::Circuit& circuit = *Current()->Circuit();
    for (size_t i = 0; i < circuit.Count(); ++i)
        EXPECT_NE(circuit.NodeAt(i)->TypeName(), "Delay");
}

TEST_F(ScriptHostGL, ANameOfAnObjectAndAVariableIsTheObjectAndUnmarkedMembersDoNotExist)
{
    ASSERT_NE(Start("sprout = NOT();\njar -> sprout;\njar:BreakJar();\n"), nullptr);
    // "sprout" is the level's tentacle, not the NOT stored under its name.
    EXPECT_TRUE(Connected(NodeOf("jar"), NodeOf("sprout")));
    const std::vector<ScriptErrorInfo> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].scriptMessage,
              "Error at 3: Method 'BreakJar' doesn't exist in an object of type 'UpgradeContainer'.");
}

TEST_F(ScriptHostGL, TheLevelFunctionsMakeTheirNodesInTheLevelsCircuit)
{
    GameWorld* world = Start(Fixture("level_functions.vgs"));
    ASSERT_NE(world, nullptr);
    // The streamed text is evaluated only when the assertion fails, that is, when there is at
    // least one entry, so the index is valid whenever it is used.
    ASSERT_TRUE(Entries().empty()) << Entries()[0].scriptMessage;
    const Logic::Circuit& circuit = *world->Circuit();
    // Compares addresses over the whole circuit. A node of the right type that was made but never
    // added to the level's circuit would pass the type check below and fail this one.
    const auto inCircuit = [&](const Logic::CircuitNode* node) {
        for (size_t i = 0; i < circuit.Count(); ++i)
            if (circuit.NodeAt(i) == node)
                return true;
        return false;
    };
    struct Kind {
        const char* variable;
        std::string_view type;
    };
    // Each row pairs a variable of the fixture script with the type its node must report. Several
    // variables share a type on purpose: "not" and "invert" both give Not, and the four sweeps
    // differ in their flags, checked further down, not in their type.
    for (const Kind& kind : {Kind{"state", "State"}, Kind{"filter", "Filter"}, Kind{"switch", "Switch"},
                             Kind{"cue", "ProgressCue"}, Kind{"pass", "Pass"}, Kind{"xor", "Xor"}, Kind{"and1", "And"},
                             Kind{"and2", "And"}, Kind{"or", "Or"}, Kind{"sum", "Sum"}, Kind{"amp", "Amp"}, Kind{"nor", "Nor"},
                             Kind{"not", "Not"}, Kind{"invert", "Not"}, Kind{"smooth", "Smooth"},
                             Kind{"threshold", "Threshold"}, Kind{"next", "BeatLevel"}, Kind{"delay", "Delay"},
                             Kind{"sweep", "Sweep"}, Kind{"sweepAi", "Sweep"}, Kind{"sweepControls", "Sweep"},
                             Kind{"sweepNone", "Sweep"}, Kind{"wait", "WaitForEvent"}, Kind{"four", "Sequencer"},
                             Kind{"two", "Sequencer"}}) {
        Logic::CircuitNode* node = Variable<Logic::CircuitNode>(kind.variable);
        EXPECT_EQ(node->TypeName(), kind.type) << kind.variable;
        EXPECT_TRUE(inCircuit(node)) << kind.variable;
    }
    // Two calls must give two nodes. A shared one would have passed the type checks above but
    // would mix the inputs of two separate gates.
    EXPECT_NE(Variable<Logic::CircuitNode>("and1"), Variable<Logic::CircuitNode>("and2"));
    EXPECT_EQ(Variable<Logic::CircuitNode>("state")->Value(), 1.0f) << "STATE(1) passes float 1";
    EXPECT_EQ(Variable<Logic::Nodes::Amp>("amp")->f, 2.5f);
    // The vectors are compared whole, so the number of states counts as well as their values: the
    // shorter sequencer must hold exactly {1, 2}, with no zeros filled up to four.
    EXPECT_EQ(Variable<Logic::Nodes::Sequencer>("four")->states, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Variable<Logic::Nodes::Sequencer>("two")->states, (std::vector<float>{1, 2}));
    EXPECT_EQ(Variable<Logic::Nodes::Sequencer>("two")->maxFrames, 10);
    struct Flags {
        const char* variable;
        int32_t flags;
    };
    // The flags are bits: 7 is 4 + 2 + 1, so "sweep" has the three lowest set, "sweepAi" has just
    // the 2, "sweepControls" just the 1, and "sweepNone" has none.
    for (const Flags& f : {Flags{"sweep", 7}, Flags{"sweepAi", 2}, Flags{"sweepControls", 1}, Flags{"sweepNone", 0}})
        EXPECT_EQ(Variable<Logic::Nodes::Sweep>(f.variable)->CameraSweep()->flags, f.flags) << f.variable;
    // Both sides must be the same event object, so the waiting node listens to the one the script
    // holds in its variable and not to an equal copy.
    EXPECT_EQ(Variable<Logic::Nodes::WaitForEvent>("wait")->SweepEvent(),
              Variable<Zividuz::Engine::CameraSweepEvent>("event"));
    // Both compounds' members are circuit nodes: the latch's output starts at 1, its input at 0.
    auto* latch = Variable<Logic::Nodes::Compounds::Compound>("latch");
    EXPECT_EQ(latch->Output->Value(), 1.0f);
    EXPECT_EQ(latch->Input->Value(), 0.0f);
    EXPECT_TRUE(inCircuit(latch->Input) && inCircuit(latch->Output));
    auto* window = Variable<Logic::Nodes::Compounds::Compound>("window");
    EXPECT_EQ(window->Input->TypeName(), "Or");
    EXPECT_EQ(window->Output->TypeName(), "And");
    EXPECT_TRUE(inCircuit(window->Input) && inCircuit(window->Output));
    // A level script reaches the engine's functions too.
    EXPECT_EQ(host->Clock().timeScale, 0.5);
}

TEST_F(ScriptHostGL, ANegativeSequencerStateCountFailsTheRunNamingTheFunction)
{
    ASSERT_NE(Start("ok = AND();\ns = SEQUENCER(10, -1, 1, 2, 3, 4);\n"), nullptr);
    const std::vector<ScriptErrorInfo> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].scriptMessage, "Error at 2: SEQUENCER: maxStates must not be negative.");
}

TEST_F(ScriptHostGL, ControlSpecialPlayerWithNoObjectLeavesThePlayerAlone)
{
    // A void call's result is no object.
    ASSERT_NE(Start("none = Print(\"nothing\");\nControlSpecialPlayer(none);\n"), nullptr);
    EXPECT_TRUE(Entries().empty()) << Entries()[0].scriptMessage;
    auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(Current()->Players());
    ASSERT_NE(players, nullptr);
    // The frames after the call leave time for a change of control to show, should the empty
    // argument have started one.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NE(players->Manager().Player(), nullptr) << "the creature still has the controls";
}

TEST_F(ScriptHostGL, ReloadingAFailedFileRunsItAgainOnANewContext)
{
    ASSERT_NE(Start("broken = ;\n"), nullptr);
    // The accessor hands out a const reference, but the reload changes the file object held by the
    // world. The same reference is used afterwards because the reload works in place.
    auto& file = const_cast<GameScriptFile&>(File());
    ASSERT_EQ(file.Context(), nullptr);
    Write(mod.Path() / "Scripts/script_level.vgs", "gate = NOT();\njar -> gate;\n");
    file.Reload();
    ASSERT_NE(file.Context(), nullptr) << "a mended script runs";
    // The one entry is the syntax error of the first run. The second run succeeded and added none,
    // but the old entry is not cleared, so the size alone does not tell whether the latest run
    // failed; the context does.
    EXPECT_EQ(file.GetErrors().size(), 1u) << "entries accumulate over reloads";
    EXPECT_EQ(file.Context()->ConnectionCount(), 1u);
    EXPECT_TRUE(host->IsNewGameModeScheduled()) << "the level is asked for again";
}

TEST_F(ScriptHostGL, LoadLuaScriptReadsTheModsGeneralFolderAndRefusesOtherPaths)
{
    Load();
    // The script prints on its third update and tests whether drawUI has run by then. "steps 3
    // true" therefore proves that both functions are called and that drawing takes place between
    // the steps, not only after them.
    Write(mod.Path() / "General/engine.lua",
          "steps = 0 drawn = 0\n"
          "function update() steps = steps + 1 if steps == 3 then print('engine.lua: steps', steps, drawn > 0) end end\n"
          "function drawUI() drawn = drawn + 1 end\n");
    Zividuz::Scripting::EngineScriptContext context(*host);
    EXPECT_EQ(RunScript("LoadLuaScript(\"engine.lua\");", context), "");
    Zividuz::Engine::ILuaHost* started = host->Lua();
    ASSERT_NE(started, nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(started->IsFatalError());
    EXPECT_EQ(CountOf(Log(), "engine.lua: steps 3 true"), 1u) << "each step and each frame call the script";
    EXPECT_EQ(CountOf(Log(), "Lua scripts are not available"), 0u);

    // The mod has no such file, so the search ends in the game's folder, and that is the path the
    // error names.
    const std::string missing = RunScript("LoadLuaScript(\"none.lua\");", context);
    EXPECT_NE(missing.find("Could not find file"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Content/General/none.lua"), std::string::npos) << missing;
    // The file really exists at the path the next call spells out, so the error can only come from
    // leaving the General folder and not from a missing file.
    Write(mod.Path() / "Scripts/outside.lua", "x");
    const std::string refused = RunScript("LoadLuaScript(\"../Scripts/outside.lua\");", context);
    EXPECT_NE(refused.find("must stay inside"), std::string::npos) << refused;
    EXPECT_EQ(host->Lua(), started) << "a refused script keeps the running host";
    // The flag in the script limits it to one line however many steps the two frames below
    // contain, which keeps the count at 1.
    Write(mod.Path() / "General/second.lua", "done = false function update() if not done then done = true print('second.lua: running') end end");
    EXPECT_EQ(RunScript("LoadLuaScript(\"second.lua\");", context), "");
    EXPECT_NE(host->Lua(), started) << "a second script replaces the host";
    Frame();
    Frame();
    EXPECT_EQ(CountOf(Log(), "second.lua: running"), 1u);

    // Through the engine script file the failure is an error entry.
    Write(mod.Path() / "General/lua_missing.vgs", "LoadLuaScript(\"none.lua\");\n");
    // The same failure that RunScript returned as text is caught by the script file here: loading
    // does not throw, and the message is kept as the file's single entry.
    const auto file = host->Scripts()->LoadEngineScript("lua_missing.vgs");
    ASSERT_EQ(file->GetErrors().size(), 1u);
    EXPECT_NE(file->GetErrors()[0].scriptMessage.find("Could not find file"), std::string::npos);
}

TEST_F(ScriptHostGL, AScriptNameThatLeavesItsFolderIsAMissingFile)
{
    Load();
    // This script exists and would set the time scale to 4. The final check for 1.0 thus shows
    // that it was not run, beyond the error entry that says so.
    Write(mod.Path() / "Scripts/elsewhere.vgs", "SetTimeScale(4);\n");
    // One name climbs out of the folder with "..", the other is an absolute path, which would
    // replace the folder when the two are joined. Both end as an ordinary missing file, with no
    // context.
    for (const char* name : {"../Scripts/elsewhere.vgs", "/etc/hostname"}) {
        const auto file = host->Scripts()->LoadEngineScript(name);
        ASSERT_EQ(file->GetErrors().size(), 1u) << name;
        // A reverse search limited to position 0 is a test for a prefix; the rest of the message
        // holds a path that differs per name.
        EXPECT_EQ(file->GetErrors()[0].scriptMessage.rfind("File doesn't exist: ", 0), 0u) << name;
        EXPECT_EQ(file->Context(), nullptr);
    }
    EXPECT_EQ(host->Clock().timeScale, 1.0) << "nothing outside General/ was run";
}

TEST_F(ScriptHostGL, AModsEngineScriptReplacesTheGamesAtStartUp)
{
    fs::create_directories(mod.Path() / "General");
    // The copy must be in place before Load, because the engine script is read during start-up.
    fs::copy_file(TestSupport::SourceDir() / "tests/fixtures/content/General/autoexec.vgs", mod.Path() / "General/autoexec.vgs");
    Load();
    EXPECT_TRUE(host->IsDebugInfo()) << "the developer variant's SetDebugInfo(1)";
    const std::string log = Log();
    // One "Executing..." means that the mod's file ran in place of the game's and not in addition
    // to it.
    EXPECT_EQ(CountOf(log, "Executing..."), 1u) << log;
    EXPECT_EQ(log.find("File doesn't exist"), std::string::npos) << log;
}

using EngineScriptGL = HostTest::GameWorldHost;

TEST_F(EngineScriptGL, TheGameStartsThroughItsEngineScriptWithNoError)
{
    // Switched on beforehand so that finding it off after loading shows the script's work and not
    // just a default.
    host->SetDebugInfo(true);
    Load();
    EXPECT_FALSE(host->IsDebugInfo()) << "the game's script switches debug information off";
    EXPECT_TRUE(host->IsNewGameModeScheduled() || host->CurrentSystem() == nullptr);
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "Loading scripts..."), 1u) << log;
    EXPECT_EQ(CountOf(log, "Executing..."), 1u) << log;
    // The search is case-sensitive, so the two spellings need a check each: "Error:" heads a
    // script error in the log, and "ERROR" heads the refusal of a second game mode.
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(EngineScriptGL, TheSwitchesReachTheEngineAndItsServices)
{
    Load();
    Zividuz::Scripting::EngineScriptContext context(*host);
    // The calls run as one script on one context. An error in any of them would stop the rest and
    // return its text, so the empty result means that the last call was reached too.
    ASSERT_EQ(RunScript("SetTimeScale(2); SetDebugInfo(1); SetMusicDebugInfo(1); SetGraphVisible(1);"
                  "SetSaveFileCompression(1); SetSaveFileBinary(0); TrackSoundLoading(); SetMouseCaptureMode(0);"
                  "Print(\"from the engine script\");",
                  context),
              "");
    EXPECT_EQ(host->Clock().timeScale, 2.0);
    EXPECT_TRUE(host->IsDebugInfo());
    EXPECT_TRUE(host->IsMusicDebugInfo());
    EXPECT_NE(host->Graph(), nullptr) << "made when first shown";
    ASSERT_NE(host->SaveGames(), nullptr);
    EXPECT_TRUE(host->SaveGames()->SaveCompressed());
    EXPECT_FALSE(host->SaveGames()->SaveInBinary());
    ASSERT_NE(host->Input(), nullptr);
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::REAL_POSITION);
    EXPECT_EQ(CountOf(Log(), "from the engine script"), 1u);

    // The capture mode was set to 0 above, so moving to 1 here shows both values of the switch and
    // leaves the mouse captured for the record-mode check that follows.
    ASSERT_EQ(RunScript("SetMouseCaptureMode(1); SetCursor(1);", context), "");
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::CAPTURED);
    EXPECT_TRUE(host->IsMouseVisible());

    // Debug information is switched on just before, and the mouse is still captured from the last
    // script, so the checks below can see SetRecordMode change both.
    ASSERT_EQ(RunScript("SetDebugInfo(1); SetRecordMode();", context), "");
    EXPECT_TRUE(host->IsMouseVisible());
    EXPECT_FALSE(host->IsDebugInfo());
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::REAL_POSITION);
    EXPECT_FALSE(host->IsHUDEnabled());
    EXPECT_FALSE(host->SaveGames()->IsSavingEnabled());
    EXPECT_TRUE(host->IsRecordMode());

    // Argument counts and types are checked before a function is entered.
    EXPECT_NE(RunScript("SetTimeScale(1, 2);", context), "");
    EXPECT_EQ(host->Clock().timeScale, 2.0);
}

TEST_F(EngineScriptGL, SetNativeResolutionGoesFullScreenAtTheDesktopSize)
{
    Load();
    ASSERT_NE(host->Display(), nullptr);
    // Starts from a small window so that the script has something to change; the assertion below
    // makes sure that the window mode really took effect first.
    host->Display()->SetResolution(640, 360, false, true, false, true);
    Framework::GraphicsDeviceManager& graphics = *host->GraphicsDeviceManager();
    ASSERT_FALSE(graphics.IsFullScreen());
    Zividuz::Scripting::EngineScriptContext context(*host);
    ASSERT_EQ(RunScript("SetNativeResolution(0);", context), "");
    EXPECT_TRUE(graphics.IsFullScreen());
    // The script's argument 0 is the retrace switch: full screen is entered with synchronisation
    // off.
    EXPECT_FALSE(graphics.SynchronizeWithVerticalRetrace());
    EXPECT_EQ(graphics.PreferredBackBufferWidth(), host->Display()->NativeWidth());
}

TEST_F(EngineScriptGL, ANameThatIsAVariableInTheEngineScriptIsTheVariable)
{
    Load();
    Zividuz::Scripting::EngineScriptContext context(*host);
    // In a level, the name of an object would win over the variable. The engine context has no
    // level to search, so "player" resolves to the stored 3.
    ASSERT_EQ(RunScript("player = 3; SetTimeScale(player);", context), "");
    EXPECT_EQ(host->Clock().timeScale, 3.0);
    // The non-zero start value shows that a failed marker search still writes its output: it is
    // reset to (0, 0) and not left as it was.
    Framework::Vector2 at(5, 5);
    EXPECT_FALSE(context.FindMarker("init_cam_position", at));
    EXPECT_EQ(at, Framework::Vector2(0, 0));
    EXPECT_EQ(RunScript("x = nothing;", context), "Error at 1: Variable not found: nothing.");
}

TEST_F(EngineScriptGL, AGameContextWithoutALevelFindsNothing)
{
    Load();
    // The sandbox is a running system without a level, so the game context built on it must answer
    // a search with an empty result and not reach through a level that is not there.
    host->LoadSandbox();
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    ASSERT_NE(dynamic_cast<Zividuz::Gameplay::SandboxWorld*>(host->CurrentSystem()), nullptr);
    Zividuz::Scripting::GameScriptContext context(*host->CurrentSystem());
    EXPECT_FALSE(context.FindObject("player").HasValue());
    Framework::Vector2 at(5, 5);
    EXPECT_FALSE(context.FindMarker("lookout", at));
    EXPECT_EQ(at, Framework::Vector2(0, 0));
}

// One row of the table below. The name also becomes the suffix of the test's name, so it has to be
// unique and made of letters, digits or underscores. The level is compared only when the mode is
// "game".
struct Request {
    const char* name;
    const char* script;
    // The mode that runs after the next update: "game" (with its level), "sandbox" or "none".
    const char* mode;
    const char* level;
};

class EngineScriptRequests : public HostTest::GameWorldHost, public testing::WithParamInterface<Request> {};

TEST_P(EngineScriptRequests, OnlyScheduleAndASecondRequestIsRefused)
{
    Load();
    // Start-up leaves a request of its own pending. Unless this update uses it up, the script's
    // request would be the second one and be refused itself.
    host->Update(HostTest::Frame(EngineSystem::stepTicks)); // the start-up's own request
    Zividuz::Engine::GameSystem* before = host->CurrentSystem();
    Zividuz::Scripting::EngineScriptContext context(*host);
    ASSERT_EQ(RunScript(GetParam().script, context), "");
    EXPECT_TRUE(host->IsNewGameModeScheduled());
    EXPECT_EQ(host->CurrentSystem(), before) << "nothing changes before the next update";
    // The refusal is a line in the log, not a script error, so the run still returns an empty
    // string.
    ASSERT_EQ(RunScript("LoadSandbox();", context), "");
    EXPECT_EQ(CountOf(Log(), "ERROR: Tried to start a new game mode while another game mode was starting."), 1u);
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    const std::string mode = GetParam().mode;
    if (mode == "game") {
        ASSERT_NE(Current(), nullptr);
        // The first request is the one carried out: the named level runs although the sandbox was
        // asked for after it.
        EXPECT_EQ(Current()->Level()->Name(), GetParam().level);
    } else if (mode == "sandbox") {
        EXPECT_NE(dynamic_cast<Zividuz::Gameplay::SandboxWorld*>(host->CurrentSystem()), nullptr);
    } else {
        EXPECT_EQ(host->CurrentSystem(), nullptr) << "no menu maker on this branch";
    }
}

// Without a checkpoint_0: the state requests fall back to the menu and the named level.
INSTANTIATE_TEST_SUITE_P(Cases, EngineScriptRequests,
                         testing::Values(Request{"LoadLevel", "LoadLevel(\"script_level\");", "game", "script_level"},
                                         Request{"EditLevel", "EditLevel(\"script_level\");", "game", "script_level"},
                                         Request{"LoadSandbox", "LoadSandbox();", "sandbox", ""},
                                         Request{"LoadMenu", "LoadMenu();", "none", ""},
                                         Request{"Convert3DAnimations", "Convert3DAnimations();", "none", ""},
                                         Request{"LoadStateOrMenu", "LoadStateOrMenu();", "none", ""},
                                         Request{"LoadStateOrLevel", "LoadStateOrLevel(\"script_level\");", "game",
                                                 "script_level"}),
                         [](const testing::TestParamInfo<Request>& info) { return std::string(info.param.name); });

} // namespace
