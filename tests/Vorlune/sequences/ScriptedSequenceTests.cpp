/*
 * Drives a scripted sequence through its life on a test world whose script host records what it is
 * asked to do. A script's functions are C++ callbacks registered under the file's name, and they
 * must be registered before the sequence is made, because making it runs the chunk and create and
 * looks up the rest. PostLevelLoad then initialises the sequence, and game steps call update. The
 * world's counters of calls, errors, hosts and checkpoints are what most tests read. Restoring,
 * finding script files and disposal follow the same route.
 */
#include "SequenceTestSupport.h"

#include "gameplay/sequences/GameSequenceWorld.h"
#include "scene/LevelException.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace SequenceTesting {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path FixtureScript(const std::string& name) { return SceneTesting::FixtureContent() / "Scripts" / name; }

// An empty result means that nothing was thrown. Only exceptions derived from std::exception are
// turned into text; another kind passes through and fails the test.
template <class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A loaded sequence room and a scripted sequence-code object made on it, as the factory would.
struct ScriptFixture {
    // Declared before the object made on it, so it is destroyed after it: the object can still use
    // its world while it goes away.
    SequenceLevel room;
    Engine::Owned<Engine::GameObject> made;

    ScriptFixture() { EXPECT_TRUE(room.Load()); }
    ~ScriptFixture()
    {
        // Disposes before any member is destroyed, while the room is still whole. The object is
        // null when a test never called Start, and it may already have been disposed by the test
        // itself.
        if (made)
            made->Dispose();
    }
    TestSequenceWorld& world() { return room.world; }
    // Gives the entry by reference and adds it on first use. Fill it before Start, which is when
    // the sequence looks up its functions.
    Script& script(const std::string& name) { return world().scripts.scripts[name]; }
    SequenceCode& Start(const std::string& file)
    {
        // On return the chunk and create have run and the function references are set, but the
        // sequence is not initialised until PostLevelLoad is called.
        made = SequenceCode::Create(world(), Scene::SequenceCodeArguments{-1, file});
        return code();
    }
    SequenceCode& code() { return static_cast<SequenceCode&>(*made); }
    // The cast is unchecked and goes through the made object, so it is valid only after Start.
    ScriptedSequence& sequence() { return static_cast<ScriptedSequence&>(*code().Context()); }
    // A game step of this object.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so the first step already sees one fixed step of
            // time and not zero.
            world().clock.time += Engine::IEngineTime::fixedStepSeconds;
            code().Update();
        }
    }
    std::vector<std::string>& calls() { return world().scripts.calls; }
};

TEST(ScriptedSequence, TheScriptRunsAndCreatesBeforeTheBaseStartsAndLooksUpItsFunctions)
{
    ScriptFixture f;
    std::vector<std::string> seen;
    auto& s = f.script("only_update.lua");
    // Notes the state at the moment of each call, since by the end of the test the sequence is
    // initialised and its accessors are bound. The host returns an untyped pointer, so the cast
    // must name exactly the type that was bound.
    const auto note = [&](const std::string& what) {
        auto& sequence = *static_cast<ScriptedSequence*>(ScriptHost::current->Accessor("get_Sequence"));
        seen.push_back(what + (sequence.IsInitialized() ? " initialised" : " uninitialised") +
                       (ScriptHost::current->Has("get_Game") ? " with game" : "") +
                       (ScriptHost::current->Has("get_Engine") ? " with engine" : ""));
    };
    s.globals[""] = [&](auto) { note("chunk"); };
    s.globals["create"] = [&](auto) {
        note("create");
        // Nothing of the registry or the timer exists yet.
        auto& sequence = *static_cast<ScriptedSequence*>(ScriptHost::current->Accessor("get_Sequence"));
        // Reaching for a marker or the timer this early must give a readable error, as a script
        // author can easily do it from create.
        EXPECT_NE(ErrorOf([&] { sequence.GetMarker("spot"); }).find("not initialised yet"), std::string::npos);
        EXPECT_NE(ErrorOf([&] { sequence.Timer(); }).find("not initialised yet"), std::string::npos);
    };
    s.globals["postLevelLoad"] = [&](std::span<const LuaValue> arguments) {
        ASSERT_EQ(arguments.size(), 1u);
        note(arguments[0]._bool ? "post restored" : "post fresh");
    };
    s.globals["update"] = [&](auto) {};

    SequenceCode& code = f.Start("only_update.lua");
    ScriptedSequence& sequence = f.sequence();
    EXPECT_EQ(sequence.name, "only_update.lua");
    EXPECT_EQ(sequence.code, FileText(FixtureScript("only_update.lua")));
    EXPECT_EQ(f.world().scripts.codes, std::vector<std::string>{sequence.code});
    EXPECT_EQ(sequence.seq, &code);
    EXPECT_TRUE(code.IsCheckpointPending());
    // References count up from 1 as functions are found: update gets 1, the missing draw and
    // drawUI get -1, and postLevelLoad gets 2. The numbers depend on the order of the lookup.
    EXPECT_EQ(sequence.updateFunc, 1);
    EXPECT_EQ(sequence.drawFunc, -1);
    EXPECT_EQ(sequence.drawUIFunc, -1);
    EXPECT_EQ(sequence.postLevelLoadFunc, 2);

    code.PostLevelLoad();
    // The engine is bound before the chunk runs, while the game appears only in the third call,
    // together with the initialised state. Code in a script that needs the game therefore belongs
    // in postLevelLoad or later.
    EXPECT_EQ(seen, (std::vector<std::string>{"chunk uninitialised with engine", "create uninitialised with engine",
                                              "post fresh initialised with game with engine"}));
    EXPECT_TRUE(f.world().scriptErrors.empty());
}

TEST(ScriptedSequence, TheScriptReachesTheEngineAndItsSequenceFirstAndTheLevelAndPlayersOnceTheLevelExists)
{
    ScriptFixture f;
    f.script("only_update.lua").globals["update"] = [](auto) {};
    SequenceCode& code = f.Start("only_update.lua");
    ScriptHost& host = *f.world().lastHost;
    EXPECT_FALSE(host.Has("get_Level"));
    code.PostLevelLoad();
    // Each accessor is bound as the type the script bindings know it by.
    struct Bound {
        const char* accessor;
        const char* type;
        void* object;
    } bound[] = {
        {"get_Engine", "Zividuz.Engine.EngineSystem", nullptr}, // the test world runs without a game
        {"get_Sequence", "Zividuz.Gameplay.Sequences.SequenceCode+ScriptedSequence", &f.sequence()},
        {"get_Game", "Zividuz.Gameplay.GameWorld", nullptr},
        {"get_Level", "Zividuz.Scene.Level", f.world().Level()},
        {"get_PlayerManager", "Zividuz.Gameplay.Objects.PlayerManager", nullptr},
    };
    for (const Bound& b : bound) {
        ASSERT_TRUE(host.Has(b.accessor)) << b.accessor;
        EXPECT_EQ(host.AccessorType(b.accessor), b.type) << b.accessor;
        EXPECT_EQ(host.Accessor(b.accessor), b.object) << b.accessor;
    }
    EXPECT_NE(f.world().Level(), nullptr);
}

TEST(ScriptedSequence, AScriptWithOnlyUpdateGetsItEveryStepAndNothingElse)
{
    ScriptFixture f;
    int steps = 0;
    f.script("only_update.lua").globals["update"] = [&](auto) { ++steps; };
    SequenceCode& code = f.Start("only_update.lua");
    code.PostLevelLoad();
    f.Step(5);
    // Neither draw function exists in this script, so both calls must end without reaching the
    // host; the call list below holds the five updates and nothing more.
    code.Draw(nullptr);
    code.DrawUI(nullptr);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(f.calls(), std::vector<std::string>(5, "update"));
    // One garbage collection step goes with each game step, which spreads the work evenly. The
    // single checkpoint is the one left pending by the fresh start, taken once and not again.
    EXPECT_EQ(f.world().scripts.gcSteps, 5);
    EXPECT_EQ(f.world().checkpoints, 1);
}

TEST(ScriptedSequence, ASyntaxErrorIsShownOnceAndNothingIsCalled)
{
    ScriptFixture f;
    f.script("syntax_error.lua").syntaxError = true;
    SequenceCode& code = f.Start("syntax_error.lua");
    code.PostLevelLoad();
    f.Step(3);
    code.DrawUI(nullptr);
    // Three steps and a draw follow the failed load, yet the error is listed once: with the
    // references at -1 there is nothing left to call that could fail again.
    EXPECT_EQ(f.world().scriptErrors.size(), 1u);
    EXPECT_TRUE(f.calls().empty());
    for (int32_t reference : {f.sequence().updateFunc, f.sequence().drawFunc, f.sequence().drawUIFunc,
                              f.sequence().postLevelLoadFunc})
        EXPECT_EQ(reference, -1);
    // The level runs on: the checkpoint and the cells go on as for any sequence.
    EXPECT_EQ(f.world().checkpoints, 1);
}

TEST(ScriptedSequence, AnErrorInUpdateIsShownOnceAndUpdateNeverRunsAgain)
{
    ScriptFixture f;
    int calls = 0;
    f.script("update_error.lua").globals["update"] = [&](auto) {
        // Counted before the throw, so a second attempt would be seen. Four steps give one call,
        // because the first error switches update off for good.
        ++calls;
        throw std::runtime_error("the update failed");
    };
    f.Start("update_error.lua");
    f.Step(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.world().scriptErrors, std::vector<std::string>{"update_error.lua: the update failed"});
}

TEST(ScriptedSequence, PostLevelLoadFindsTheMarkerAndObjectThroughTheSequence)
{
    ScriptFixture f;
    Vector2 spot;
    Engine::GameObject* owner = nullptr;
    auto& s = f.script("sequence_lookup.lua");
    s.globals["create"] = [](auto) {};
    s.globals["postLevelLoad"] = [&](auto) {
        auto& sequence = *static_cast<ScriptedSequence*>(ScriptHost::current->Accessor("get_Sequence"));
        // The lookups are made from inside the script's function, where they are first allowed;
        // the same GetMarker in create would throw.
        spot = sequence.GetMarker("spot");
        owner = sequence.GetObject("intro");
    };
    s.globals["update"] = [](auto) {};
    f.Start("sequence_lookup.lua").PostLevelLoad();
    EXPECT_EQ(spot, Vector2(100, 50));
    EXPECT_EQ(owner, f.room.level.FindObject("intro"));
    EXPECT_EQ(f.sequence().markers.size(), 1u);
    EXPECT_TRUE(f.world().scriptErrors.empty());
}

TEST(ScriptedSequence, ALevelPlacesAScriptedSequenceThroughItsFactory)
{
    SequenceLevel f;
    bool posted = false;
    auto& s = f.world.scripts.scripts["sequence_lookup.lua"];
    // Registered before the level is loaded, since here Load itself makes the object through the
    // factory and runs postLevelLoad; the result is noted in a flag because the call is over when
    // Load returns.
    s.globals["postLevelLoad"] = [&](auto) {
        auto& sequence = *static_cast<ScriptedSequence*>(ScriptHost::current->Accessor("get_Sequence"));
        posted = sequence.GetMarker("spot") == Vector2(100, 50);
    };
    ASSERT_TRUE(f.Load("sequence_script"));
    EXPECT_TRUE(posted);
    EXPECT_NE(dynamic_cast<ScriptedSequence*>(f.Code().Context()), nullptr);
    // The level owns the placed object, so disposing the level is enough to close the script's
    // host.
    f.level.Dispose();
    EXPECT_EQ(f.world.scripts.hostsClosed, 1);
}

TEST(ScriptedSequence, ARestoreRunsTheFileAgainThenCreateThenPostLevelLoadWithTrue)
{
    ScriptFixture f;
    auto& s = f.script("only_update.lua");
    s.globals["create"] = [](auto) {};
    s.globals["postLevelLoad"] = [&](std::span<const LuaValue> arguments) {
        f.calls().push_back(arguments[0]._bool ? "restored" : "fresh");
    };
    SequenceCode& code = f.Start("only_update.lua");
    ScriptedSequence& sequence = f.sequence();
    f.Step();
    // Forgets the calls of the first life, so the list below shows just the restore.
    f.calls().clear();
    // A save carries the text, but the restored sequence runs the file.
    sequence.code = "os.execute('rm -rf /')";
    f.world().loadingFromSave = true;
    // The flag is set first, then the sequence is prepared, then the object that holds it, and
    // PostLevelLoad comes last and passes true to the script.
    sequence.InitializeForLoad(f.world());
    code.InitializeForLoad(f.world());
    code.PostLevelLoad();
    // The last two entries belong to one call: the host records the name "postLevelLoad", and the
    // callback adds "restored" after reading its argument.
    EXPECT_EQ(f.calls(), (std::vector<std::string>{"create", "postLevelLoad", "restored"}));
    EXPECT_EQ(f.world().scripts.codes.back(), FileText(FixtureScript("only_update.lua")));
    EXPECT_EQ(f.world().scripts.hostsMade, 2);
    EXPECT_EQ(f.world().scripts.hostsClosed, 1) << "the first state is closed";
    // A fresh start leaves a checkpoint pending; a restored sequence must not, or loading a save
    // would at once write a new one.
    EXPECT_FALSE(code.IsCheckpointPending());
}

TEST(ScriptedSequence, ARestoredScriptWhoseFileIsGoneShowsOneErrorAndDoesNothing)
{
    ScriptFixture f;
    f.script("only_update.lua").globals["update"] = [](auto) {};
    SequenceCode& code = f.Start("only_update.lua");
    ScriptedSequence& sequence = f.sequence();
    f.calls().clear();
    // The restore looks the script up by this name, so changing it has the same effect as deleting
    // the file after saving.
    sequence.name = "gone.lua";
    const std::string saved = sequence.code;
    f.world().loadingFromSave = true;
    sequence.InitializeForLoad(f.world());
    code.InitializeForLoad(f.world());
    code.PostLevelLoad();
    f.Step(2);
    ASSERT_EQ(f.world().scriptErrors.size(), 1u);
    EXPECT_NE(f.world().scriptErrors[0].find("gone.lua"), std::string::npos);
    EXPECT_TRUE(f.calls().empty());
    EXPECT_EQ(sequence.luaApi, nullptr);
    // The saved text is kept unchanged although it is not run, so the failed lookup does not erase
    // it from the sequence.
    EXPECT_EQ(sequence.code, saved);
    EXPECT_EQ(sequence.updateFunc, -1);
}

TEST(ScriptedSequence, TheModsScriptsFolderWinsOnlyWhenAModIsActiveAndHasTheFile)
{
    TestSupport::TempDir mod;
    SceneTesting::WriteText(mod.Path() / "Scripts/only_update.lua", "-- the mod's\n");
    Scene::Reader::LevelFiles files = SceneTesting::FixtureFiles();
    const fs::path content = FixtureScript("only_update.lua");
    EXPECT_EQ(ScriptedSequence::Resolve(files, "only_update.lua"), content.lexically_normal());
    // The lookup is repeated with a mod set. The file the mod has now comes from the mod, the one
    // it lacks still comes from the game's content, and one found in neither is an error that
    // names it.
    files.modRoot = mod.Path();
    EXPECT_EQ(ScriptedSequence::ReadScript(files, "only_update.lua"), "-- the mod's\n");
    EXPECT_EQ(ScriptedSequence::Resolve(files, "update_error.lua"), FixtureScript("update_error.lua").lexically_normal());
    EXPECT_NE(ErrorOf([&] { ScriptedSequence::ReadScript(files, "missing.lua"); }).find("missing.lua"), std::string::npos);
}

TEST(ScriptedSequence, ScriptNamesStayInsideTheScriptsFolderAndSizeIsLimited)
{
    TestSupport::TempDir root;
    SceneTesting::WriteText(root.Path() / "secret.lua", "-- outside\n");
    SceneTesting::WriteText(root.Path() / "Content/Scripts/ok.lua", "-- inside\n");
    // The link lies inside the Scripts folder but leads to a file outside it, so a check of the
    // spelled path alone would let it through.
    fs::create_symlink(root.Path() / "secret.lua", root.Path() / "Content/Scripts/link.lua");
    SceneTesting::WriteText(root.Path() / "Content/Scripts/big.lua",
                            std::string(ScriptedSequence::maxScriptBytes + 1, '-'));
    Scene::Reader::LevelFiles files;
    files.contentRoot = root.Path() / "Content";
    EXPECT_EQ(ScriptedSequence::ReadScript(files, "ok.lua"), "-- inside\n");
    // Each name fails for its own reason: the first climbs from Content/Scripts to the existing
    // secret.lua, the next is absolute, the link leads outside, the big file is one byte over the
    // limit, and the last names no file.
    for (const char* name : {"../../secret.lua", "/etc/passwd", "link.lua", "big.lua", ""}) {
        const std::string error = ErrorOf([&] { ScriptedSequence::ReadScript(files, name); });
        EXPECT_NE(error, "") << name;
        // The error must not quote the text of a file outside the folder, as messages are shown to
        // the player.
        EXPECT_EQ(error.find("-- outside"), std::string::npos);
    }
}

TEST(ScriptedSequence, DisposingTheObjectClosesTheState)
{
    ScriptFixture f;
    f.Start("only_update.lua");
    // The fixture still owns the object after this, so its sequence can be inspected below: the
    // host is closed, the pointer to it is cleared, and the sequence is marked as disposed.
    f.made->Dispose();
    EXPECT_EQ(f.world().scripts.hostsClosed, 1);
    EXPECT_EQ(f.sequence().luaApi, nullptr);
    EXPECT_TRUE(f.sequence().IsDisposed());
}

} // namespace
} // namespace SequenceTesting
