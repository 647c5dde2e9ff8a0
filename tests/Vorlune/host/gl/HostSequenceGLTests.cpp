// A scripted sequence-code object in the demo running in a game world that the real host
// makes: without Lua its script shows one error and the level runs on, and the sequence saves
// one checkpoint as it starts but none when the level comes back from that checkpoint.
#include "GameWorldHost.h"

#include "engine/camera/Camera.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "gameplay/sequences/SequenceCode.h"
#include "gameplay/world/GameWorld.h"
#include "saves/SaveManager.h"
#include "scene/Level.h"
#include "scene/objects/ObjectSystemContainer.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace HostTest;
using Zividuz::Gameplay::GameWorld;
namespace Sequences = Zividuz::Gameplay::Sequences;

namespace {

class HostSequenceGL : public GameWorldHost {
protected:
    // Frames until the save manager's job is over (it runs on the worker pool).
    void SettleSaves(Zividuz::Saves::SaveManager& saves)
    {
        for (int i = 0; i < 500 && !saves.CanLoadGame(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

constexpr const char* loaded = "demo_sequence: level loaded";

} // namespace

TEST_F(HostSequenceGL, TheDemosScriptedSequenceRunsItsScriptAndSavesACheckpointOnlyWhenStartedFresh)
{
    Load();
    Zividuz::Saves::SaveManager* saves = host->SaveGames();
    ASSERT_NE(saves, nullptr);
    int savesStarted = 0;
    saves->OnStartSaving.Subscribe([&savesStarted] { ++savesStarted; });

    // The demo's sequence-code object, made by the level's factory as the level loads.
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    auto* code = dynamic_cast<Sequences::SequenceCode*>(world->Level()->FindObject("demo_sequence"));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(dynamic_cast<Sequences::SequenceCode::ScriptedSequence*>(code->Context()), nullptr);
    EXPECT_EQ(CountOf(Log(), loaded), 1u) << Log();

    // The checkpoint is saved by the first step that updates the sequence.
    std::vector<std::string> steps;
    GameWorld::orderProbe = [&steps](std::string_view step) { steps.emplace_back(step); };
    bool sequenceUpdated = false;
    for (int frames = 0; frames < 300 && !sequenceUpdated; ++frames) {
        EXPECT_EQ(savesStarted, 0) << "frame " << frames;
        EXPECT_TRUE(code->IsCheckpointPending()) << "frame " << frames;
        const auto& updated = world->Level()->Pass(Zividuz::Scene::ObjectLayers::UPDATE);
        const bool inPass = std::any_of(updated.begin(), updated.end(), [](auto* system) {
            return dynamic_cast<Sequences::SequenceCodeSystem*>(system) != nullptr;
        });
        steps.clear();
        Frame();
        sequenceUpdated = inPass && std::count(steps.begin(), steps.end(), "level objects") == 1;
    }
    GameWorld::orderProbe = nullptr;
    ASSERT_TRUE(sequenceUpdated);
    EXPECT_EQ(savesStarted, 1);
    EXPECT_FALSE(code->IsCheckpointPending());
    SettleSaves(*saves);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(savesStarted, 1);
    EXPECT_TRUE(saves->SaveExists(Zividuz::Saves::SaveStateType::CHECKPOINT, 0)) << Log();
    ASSERT_NE(saves->LastCheckpoint(), nullptr);
    EXPECT_EQ(Current(), world) << "the level runs on";
    EXPECT_TRUE(world->CanDrawAndSimulate());
    EXPECT_EQ(CountOf(Log(), loaded), 1u) << Log();

    // Back from the checkpoint: the same sequence runs its script again, and no new save.
    const uint64_t switches = host->ModeSwitches();
    ASSERT_TRUE(saves->LoadCheckpointIfExists());
    for (int i = 0; i < 500 && host->ModeSwitches() == switches; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(host->ModeSwitches(), switches + 1);
    GameWorld* restored = Current();
    ASSERT_NE(restored, nullptr);
    // A restored level names no objects: the sequence comes back in its system.
    Sequences::SequenceCode* back = nullptr;
    for (const auto& system : restored->Level()->GlobalSystems()->AllSystems())
        if (auto* sequences = dynamic_cast<Sequences::SequenceCodeSystem*>(system.get()); sequences)
            if (sequences->entities.size() == 1)
                back = sequences->entities[0];
    ASSERT_NE(back, nullptr);
    EXPECT_NE(dynamic_cast<Sequences::SequenceCode::ScriptedSequence*>(back->Context()), nullptr);
    EXPECT_FALSE(back->IsCheckpointPending());
    for (int i = 0; i < 90; ++i)
        Frame();
    EXPECT_EQ(savesStarted, 1);
    EXPECT_EQ(host->ModeSwitches(), switches + 1) << "the restored level runs on";
    EXPECT_EQ(CountOf(Log(), loaded), 2u) << Log();
    EXPECT_EQ(CountOf(Log(), "Lua scripts are not available"), 0u) << Log();
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}
