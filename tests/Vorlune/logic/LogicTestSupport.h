/*
 * Gives circuit tests an engine, a world and a circuit tied together, plus doubles that write down
 * what reaches them. CircuitFixture builds the engine first, then the world on it, and then
 * initializes the circuit with that world. Time stands under the test's control: Advance moves the
 * engine's clock, and a node that waits notices it at the next Circuit::Update.
 */
#pragma once
// A circuit inside a game system: the real host (not started) for its clock and script errors,
// and a world double that hands out the circuit, a camera and a level.
#include "../host/HostDoubles.h"
#include "TestSupport.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace LogicTesting {

using namespace Zividuz;
using namespace Zividuz::Gameplay::Logic;

// Collects console output for as long as it lives, so it must be created before the call whose
// message is wanted. The text is joined into one string, and Has finds any part of it.
class Lines : public Engine::IConsoleDisplay {
public:
    Lines() { Engine::Out::AttachConsoleDisplay(this); }
    ~Lines() override { Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override { all += std::string(text) + "\n"; }
    bool Has(std::string_view text) const { return all.find(text) != std::string::npos; }
    std::string all;
};

struct LogicWorld : HostTest::World {
    // Both pointers are borrowed and null until a test or fixture sets them; the accessors below
    // return them as they are.
    Gameplay::Logic::Circuit* circuit = nullptr;
    Scene::Level* level = nullptr;
    LogicWorld(Engine::EngineSystem& engine, HostTest::Calls& calls) : World(engine, calls, "world") {}
    Gameplay::Logic::Circuit* Circuit() override { return circuit; }
    Scene::Level* Level() override { return level; }
};

// Hears every signal of its sources: the value of each sender, in order.
class Recorder : public CircuitNode {
public:
    // Only notes the value. The recorder does not take it over or pass it on, so a chain of
    // signals ends here.
    void ReceiveSignal(CircuitNode& source) override { heard.push_back(source.Value()); }
    void Update() override {}
    std::string_view TypeName() const override { return "Recorder"; }
    std::vector<float> heard;
    // Filled by the load hook below, not by signals.
    std::vector<std::string> steps;

    static void Describe(Reflection::TypeBuilder<Recorder>& type)
    {
        type.Name("LogicTest.Recorder", vorluneModule).Base<CircuitNode>();
    }
    struct Data : CircuitNodeData<Recorder> {
        // Notes how many sources and what value the node has when the hook runs, which lets a test
        // check the order of restoring.
        void OnLoadNode(Saves::DataInstances&, Saves::World*, Recorder& node) override
        {
            node.steps.push_back("hook sources=" + std::to_string(node.Sources().size()) +
                                 " value=" + std::to_string(node.Value()));
        }
        static void Describe(Reflection::TypeBuilder<Data>& type) { DescribeCommon(type, "LogicTest.Recorder+Data"); }
    };
};

// Notes every achievement unlocked.
struct RecordingAchievements : PlatformAPI::Achievements {
    void RefreshAchievements() override {}
    void ClearAchievements() override {}
    void UnlockAchievement(PlatformAPI::PlatformAchievement achievement) override { unlocked.push_back(achievement); }
    std::vector<PlatformAPI::PlatformAchievement> unlocked;
};

struct AchievementPlatform : HostTest::Platform {
    AchievementPlatform(HostTest::Calls& calls, const std::filesystem::path& root, RecordingAchievements& achievements)
        : Platform(calls, root, true), achievements(achievements)
    {
    }
    PlatformAPI::Achievements& Achievements() override { return achievements; }
    // A reference to the fixture's object, so unlocks remain readable there; that object must
    // outlive the platform.
    RecordingAchievements& achievements;
};

class CircuitFixture : public ::testing::Test {
protected:
    CircuitFixture()
    {
        Engine::EngineOptions options;
        options.dataRoot = dir.Path();
        options.createWindow = false;
        options.createPlatform = [this] { return std::make_unique<AchievementPlatform>(calls, dir.Path(), achievements); };
        options.services.settings = std::make_unique<HostTest::Settings>(calls);
        engine = std::make_unique<Engine::EngineSystem>(std::move(options));
        world = std::make_unique<LogicWorld>(*engine, calls);
        // The circuit and the world point at each other, so both links are set here: the world
        // hands out the circuit, and the circuit gets its world on the next line.
        world->circuit = &circuit;
        circuit.Initialize(world.get());
    }
    // Members are destroyed in reverse order, which would take the circuit first. Resetting the
    // world here keeps it from ever holding a pointer to a circuit that is gone.
    ~CircuitFixture() override { world.reset(); }

    Recorder* AddRecorder() { return circuit.Add(std::make_unique<Recorder>()); }
    void Advance(double seconds) { engine->Clock().time += seconds; }

    TestSupport::TempDir dir;
    HostTest::Calls calls;
    RecordingAchievements achievements;
    // Declared after the directory, calls and achievements that its options refer to, so it is
    // destroyed before them.
    std::unique_ptr<Engine::EngineSystem> engine;
    std::unique_ptr<LogicWorld> world;
    Circuit circuit;
};

} // namespace LogicTesting
