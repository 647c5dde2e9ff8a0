/*
 * Lets sequence code run in a test without the real host. SequenceLevel connects the parts: its
 * constructor gives the level and the physics to the world and registers the creators, Load then
 * builds the sequences against that world, and the world's Step drives them. A host made by the
 * world finds its C++ functions by chunk name in the script library, which the world owns and its
 * hosts share. What the functions do is logged there, and an exception from one ends up in the
 * world's error list. Scripts must be entered before Load, because hosts look them up when they
 * initialize.
 */
#pragma once
// A fixture level loaded through the real reader and object factory, with a sequence world over
// it: a settable clock, a seeded random generator, a cells double that sweeps like the effect
// and counts its fade sounds, counted checkpoint saves, recorded script errors, and a
// stand-in Lua host whose scripts are C++ functions.
#include "../scene/LevelTestSupport.h"

#include "engine/math/EngineRandom.h"
#include "engine/time/SweepFloat.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "gameplay/sequences/SequenceCode.h"
#include "gameplay/sequences/SequenceWorld.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "scene/objects/ObjectCreationArguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace SequenceTesting {

namespace Sequences = Zividuz::Gameplay::Sequences;
namespace Engine = Zividuz::Engine;
namespace Scene = Zividuz::Scene;
using Framework::Vector2;
using Sequences::LuaValue;
using Sequences::SequenceCode;
using Sequences::SequenceCodeSystem;
using ScriptedSequence = SequenceCode::ScriptedSequence;

struct TestClock : Engine::IEngineTime {
    double time = 100.0;
    double Time() const override { return time; }
    // The delta is constant, so a test that moves time by hand does not change it.
    int64_t ScaledDeltaTimeTicks() const override { return 166'667; }
};

class TestCells : public Sequences::ISequenceCells {
public:
    explicit TestCells(const Engine::IEngineTime& clock) : level(clock, 0.0f, 0.2f), animation(clock, 0.0f, 0.2f) {}
    void SetLevel(float value) override { level.Set(value); }
    void FadeTo(float target, float speed) override
    {
        // The old target is compared before it is overwritten, so asking for the same target twice
        // in a row adds no second sound, while the speed is still updated.
        if (target != level.target)
            ++fadeSounds;
        level.target = target;
        level.sweepSpeed = speed;
    }
    void SetAnimation(float current) override { animation.Set(current); }
    void AnimateCells(float target, float speed) override
    {
        animation.target = target;
        animation.sweepSpeed = speed;
    }
    void RandomizeCells(Engine::EngineRandom&) override { ++randomizedCells; }
    void RandomizeTargets(Engine::EngineRandom&) override { ++randomizedTargets; }
    // The effect's own step.
    void Step()
    {
        level.ProcessLinearInUpdate();
        animation.ProcessLinearInUpdate();
    }

    Engine::SweepFloat level, animation;
    int fadeSounds = 0, randomizedCells = 0, randomizedTargets = 0;
};

// One script of the stand-in host: its globals as C++ functions, "" standing for the chunk.
struct Script {
    using Function = std::function<void(std::span<const LuaValue>)>;
    std::map<std::string, Function> globals;
    bool syntaxError = false;
};

class ScriptHost;

// The scripts by chunk name, and what every host made of them did.
struct ScriptLibrary {
    std::map<std::string, Script> scripts;
    std::vector<std::string> calls;
    std::vector<std::string> codes;
    int hostsMade = 0, hostsClosed = 0, gcSteps = 0;
    // A host calls this on failure, and an empty function would throw, so it must be set before a
    // host runs. To share scripts with another world, copy the scripts map alone: this callback
    // stays bound to the world that set it.
    std::function<void(const std::string&)> showError;
};

class ScriptHost : public Sequences::ILuaSequenceHost {
public:
    explicit ScriptHost(ScriptLibrary& library) : library(library) { ++library.hostsMade; }

    void AddObjAccessor(std::string_view typeName, std::string_view globalName,
                        Zividuz::Engine::ScriptObject object) override
    {
        accessors[std::string(globalName)] = object.Get();
        accessorTypes[std::string(globalName)] = typeName;
    }
    bool Init(const std::string& code, const std::string& chunkName) override
    {
        // The code is recorded before the lookup, so failed starts are in the list too. A missing
        // chunk and one marked syntaxError fail alike.
        library.codes.push_back(code);
        const auto found = library.scripts.find(chunkName);
        if (found == library.scripts.end() || found->second.syntaxError) {
            Fail(chunkName + ":1: syntax error near 'end'");
            return false;
        }
        // Points into the library's map, so the entry must stay there while the host lives. The
        // pointer stays null when the lookup fails, which is why GetGlobalReference and Call test
        // it.
        script = &found->second;
        name = chunkName;
        if (script->globals.count(""))
            Run("", {});
        return !isFatalError;
    }
    int32_t GetGlobalReference(std::string_view globalName) override
    {
        if (isFatalError || !script || !script->globals.count(std::string(globalName)))
            return noReference;
        // References are positions counted from 1: the first global asked for gets 1, and CallRef
        // reads references[0] for it. Releasing removes nothing, so numbers already handed out
        // keep their meaning.
        references.emplace_back(globalName);
        return static_cast<int32_t>(references.size());
    }
    void Call(std::string_view globalName) override
    {
        if (!isFatalError && script && script->globals.count(std::string(globalName)))
            Run(std::string(globalName), {});
    }
    void CallRef(int32_t reference, std::span<const LuaValue> arguments) override
    {
        // A script that lacks the function yields noReference, and calls through it are dropped
        // silently. After a fatal error or Close no reference runs either.
        if (reference == noReference || isFatalError || closed)
            return;
        Run(references.at(static_cast<std::size_t>(reference - 1)), arguments);
    }
    void ReleaseReference(int32_t) override {}
    void GC() override { ++library.gcSteps; }
    bool IsFatalError() const override { return isFatalError; }
    void Close() override
    {
        if (!closed)
            ++library.hostsClosed;
        closed = true;
    }
    bool Has(const std::string& accessor) const { return accessors.count(accessor) != 0; }
    void* Accessor(const std::string& accessor) const { return accessors.at(accessor); }
    // The bound type the script sees the accessor's object as.
    const std::string& AccessorType(const std::string& accessor) const { return accessorTypes.at(accessor); }

private:
    // Init, Call and CallRef all run script functions through here. The name is logged before the
    // function starts, so one that throws is in calls too. A std::exception becomes a script error
    // and goes no further, and current is still cleared because the reset stands after the catch.
    void Run(const std::string& global, std::span<const LuaValue> arguments)
    {
        library.calls.push_back(global.empty() ? "chunk" : global);
        current = this;
        try {
            script->globals.at(global)(arguments);
        } catch (const std::exception& error) {
            Fail(name + ": " + error.what());
        }
        current = nullptr;
    }
    void Fail(const std::string& message)
    {
        library.showError(message);
        // The flag is not cleared again, so a failed host ignores later calls.
        isFatalError = true;
    }

public:
    // The host whose script runs now, for the script's own accessor calls.
    static inline ScriptHost* current = nullptr;

private:
    ScriptLibrary& library;
    Script* script = nullptr;
    std::string name;
    std::map<std::string, void*> accessors;
    std::map<std::string, std::string> accessorTypes;
    std::vector<std::string> references;
    bool isFatalError = false, closed = false;
};

class TestSequenceWorld : public Sequences::ISequenceWorld {
public:
    // The callback captures this, so a world must stay at its address once made.
    TestSequenceWorld() { scripts.showError = [this](const std::string& message) { scriptErrors.push_back(message); }; }

    Engine::GameSystem* Game() override { return nullptr; }
    Scene::Level* Level() override { return level; }
    const Engine::IEngineTime& Clock() override { return clock; }
    double SecondsSinceStart() override { return clock.time - startTime; }
    bool IsLoadingFromSave() override { return loadingFromSave; }
    Engine::EngineRandom& Random() override { return random; }
    Zividuz::Physics::PhysicsSystem* Physics() override { return physics; }
    Sequences::ISequenceCells* Cells() override { return withCells ? &cells : nullptr; }
    bool SaveCheckpoint() override
    {
        // Refused attempts count too, because the counter moves before the answer is given.
        ++checkpoints;
        return acceptCheckpoints;
    }
    void DisplayExternalScriptError(const std::string& message) override { scriptErrors.push_back(message); }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    std::unique_ptr<Sequences::ILuaSequenceHost> CreateLuaHost() override
    {
        auto host = std::make_unique<ScriptHost>(scripts);
        // This pointer does not own the host and is valid just as long as the caller keeps what it
        // receives.
        lastHost = host.get();
        return host;
    }

    // One game step: the clock, the sequence systems' update, the cells effect.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves first so that the systems read the new time, and the cells move last
            // so that a target set in an update takes effect in the same step. The systems are
            // collected afresh for each step, so no pointer is kept from one step to the next.
            clock.time += Engine::IEngineTime::fixedStepSeconds;
            for (SequenceCodeSystem* system : Systems())
                system->Update();
            cells.Step();
        }
    }
    std::vector<SequenceCodeSystem*> Systems() const
    {
        std::vector<SequenceCodeSystem*> found;
        if (level && level->GlobalSystems())
            for (const auto& system : level->GlobalSystems()->AllSystems())
                if (auto* typed = dynamic_cast<SequenceCodeSystem*>(system.get()))
                    found.push_back(typed);
        return found;
    }

    TestClock clock;
    double startTime = 100.0;
    Engine::EngineRandom random{77};
    TestCells cells{clock};
    bool withCells = true;
    bool loadingFromSave = false;
    bool acceptCheckpoints = true;
    int checkpoints = 0;
    std::vector<std::string> scriptErrors;
    Scene::Reader::LevelFiles files = SceneTesting::FixtureFiles();
    Scene::Level* level = nullptr;
    Zividuz::Physics::PhysicsSystem* physics = nullptr;
    ScriptLibrary scripts;
    ScriptHost* lastHost = nullptr;
};

// A sequence of the test's own, registered under a number while the fixture lives.
class ProbeSequence : public SequenceCode::Sequence {
public:
    void PostLevelLoad() override
    {
        log.push_back("PostLevelLoad");
        if (onPostLevelLoad)
            onPostLevelLoad(*this);
    }
    void Update() override { log.push_back("Update"); }
    void Draw(BatchManager*) override { log.push_back("Draw"); }
    void DrawUI(BatchManager*) override { log.push_back("DrawUI"); }
    void PreInitialize(Sequences::ISequenceWorld&) override { log.push_back("PreInitialize"); }

    std::vector<std::string> log;
    std::function<void(ProbeSequence&)> onPostLevelLoad;
};

// The fixture map "sequence_room" (the path-finding room with a sequence-code object of number
// probeNumber, the marker "spot" and the polygon "area").
struct SequenceLevel {
    static constexpr int32_t probeNumber = 77;
    static constexpr int32_t quietNumber = 78;

    LevelTesting::TestWorld levelWorld{SceneTesting::FixtureFiles()};
    TestSequenceWorld world;
    // Declared after both worlds, so it is destroyed before them.
    Scene::Level level;
    std::vector<ProbeSequence*> made;
    std::function<void(ProbeSequence&)> onPostLevelLoad;

    SequenceLevel()
    {
        world.level = &level;
        world.physics = &levelWorld.physics;
        // The kinds registry is shared by the whole process and these makers capture this, so the
        // destructor has to remove them. Two fixtures alive at once would meet on the same
        // numbers.
        Sequences::SequenceKinds::Default().Set(probeNumber, [this] { return Make(true); });
        Sequences::SequenceKinds::Default().Set(quietNumber, [this] { return Make(false); });
        level.objectCreators.Set<Scene::SequenceCodeArguments>(
            [this](Engine::GameSystem*, const Scene::SequenceCodeArguments& arguments) {
                return SequenceCode::Create(world, arguments);
            });
        level.Initialize(levelWorld, false);
    }
    ~SequenceLevel()
    {
        level.Dispose();
        Sequences::SequenceKinds::Default().Remove(probeNumber);
        Sequences::SequenceKinds::Default().Remove(quietNumber);
    }
    bool Load(const std::string& name = "sequence_room") { return level.Load(name, nullptr); }

    SequenceCodeSystem& System()
    {
        // The count is checked with EXPECT because a fatal assertion needs a void function. With
        // no system found, at(0) throws instead of returning a bad reference.
        auto systems = world.Systems();
        EXPECT_EQ(systems.size(), 1u);
        return *systems.at(0);
    }
    SequenceCode& Code(std::size_t i = 0) { return *System().entities.at(i); }

private:
    Engine::Owned<SequenceCode::Sequence> Make(bool loud)
    {
        auto sequence = Engine::MakeOwned<ProbeSequence>();
        sequence->saveCheckpoint = sequence->displayCells = loud;
        // The fixture's callback is read when the probe runs, so a test may set it after
        // constructing the fixture and before Load.
        sequence->onPostLevelLoad = [this](ProbeSequence& s) {
            if (onPostLevelLoad)
                onPostLevelLoad(s);
        };
        // The list keeps plain pointers in order of creation; the owner returned below decides how
        // long each is valid.
        made.push_back(sequence.get());
        return sequence;
    }
};

} // namespace SequenceTesting
