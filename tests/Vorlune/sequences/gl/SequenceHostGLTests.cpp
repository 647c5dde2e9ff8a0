// A sequence-code object placed by a fixture map in a world on the real host: the registered
// creator, the engine's cells effect and its fade sound, script errors through the host, and
// the draw passes with the host's batches.
#include "../../scene/gl/SceneHostGL.h"
#include "../../scene/LevelTestSupport.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "gameplay/sequences/SequenceCode.h"
#include "postprocessing/CellsEffect.h"
#include "scene/objects/ObjectSystemContainer.h"

#include <algorithm>

namespace SequenceGL {

using namespace SceneGL;
namespace Sequences = Zividuz::Gameplay::Sequences;

// Pins down two inputs that could vary between runs: the random generator has a constant seed, and
// the script time is a plain field that the test moves.
struct SequenceWorld : LevelWorld {
    using LevelWorld::LevelWorld;
    Zividuz::Engine::EngineRandom* Random() override { return &random; }
    double SecondsSinceStart() override { return seconds; }
    Zividuz::Engine::EngineRandom random{5};
    double seconds = 0;
};

class SequenceHostGL : public SceneHostGL {};

TEST_F(SequenceHostGL, AScriptedSequenceRunsItsScriptWhileTheLevelGoesOn)
{
    ASSERT_TRUE(loaded);
    // Recording starts before the level loads, so lines written during the load are covered by the
    // final count as well.
    LevelTesting::LineRecorder lines;
    auto made = std::make_unique<SequenceWorld>(*host, calls);
    // The reference is taken before the pointer moves into the fixture. Moving a unique_ptr leaves
    // the object where it is, so the reference stays good while world owns it.
    SequenceWorld& sequenceWorld = *made;
    world = std::move(made);
    sequenceWorld.files.contentRoot = TestSupport::SourceDir() / "tests/fixtures/content";
    Scene::Level& level = sequenceWorld.level;
    level.Initialize(sequenceWorld, false);
    ASSERT_TRUE(level.Load("sequence_script", nullptr));

    // The cast gives null both for a missing object and for one of another type, so one check
    // covers both.
    auto* code = dynamic_cast<Sequences::SequenceCode*>(level.FindObject("intro"));
    ASSERT_NE(code, nullptr);
    auto* scripted = dynamic_cast<Sequences::SequenceCode::ScriptedSequence*>(code->Context());
    ASSERT_NE(scripted, nullptr);
    // A value other than -1 means that the script's update function was found; otherwise the
    // updates below could pass without running it.
    EXPECT_NE(scripted->updateFunc, -1);
    ASSERT_NE(scripted->luaApi, nullptr);
    EXPECT_FALSE(scripted->luaApi->IsFatalError()) << ::testing::PrintToString(lines.lines);

    // The framework around the script still runs: the cells fade from 1 with their sound.
    Zividuz::Postprocessing::CellsEffect& cells = *host->CellsEffect();
    // No update has run yet: loading alone puts the level at 1, aims it at 0 and plays one fade
    // sound.
    EXPECT_FLOAT_EQ(cells.Level(), 1.0f);
    EXPECT_FLOAT_EQ(cells.LevelSweep().target, 0.0f);
    EXPECT_EQ(std::count_if(sound->played.begin(), sound->played.end(),
                            [](const auto& p) { return p.name == Zividuz::Postprocessing::CellsEffect::fadeSoundName; }),
              1);

    Sequences::SequenceCodeSystem* system = nullptr;
    for (const auto& candidate : level.GlobalSystems()->AllSystems())
        if (auto* typed = dynamic_cast<Sequences::SequenceCodeSystem*>(candidate.get()))
            system = typed;
    ASSERT_NE(system, nullptr);
    Zividuz::Graphics::BatchManager& batches = *host->Batches();
    for (int i = 0; i < 3; ++i) {
        // The updates see 1, 2 and 3 seconds. The last is past the 2 seconds named below, so the
        // target has turned from 0 to 1 when the loop ends.
        sequenceWorld.seconds += 1.0;
        system->Update();
        system->DrawForeground2(batches);
        system->DrawUI(batches);
    }
    EXPECT_FLOAT_EQ(cells.LevelSweep().target, 1.0f) << "past 2 s the cells turn back";
    EXPECT_FALSE(code->IsCheckpointPending());
    EXPECT_FALSE(scripted->luaApi->IsFatalError()) << "three updates ran without an error";
    EXPECT_EQ(std::count_if(lines.lines.begin(), lines.lines.end(),
                            [](const std::string& line) { return line.find("sequence_lookup.lua") != std::string::npos; }),
              0);
}

} // namespace SequenceGL
