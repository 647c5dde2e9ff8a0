/*
 * Checks that a sequence saved at a checkpoint comes back with its state, and that damaged
 * registry lists are refused. The first test loads a level with a script, saves the sequence
 * system into a table, sends the table through the binary or text form, and loads the system again
 * in a second world whose clock differs. The second test skips the file form and gives hand-made
 * lists straight to Restore.
 */
#include "SequenceTestSupport.h"
#include "../saves/SaveRoundTrip.h"

#include "gameplay/sequences/SequenceData.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SaveExceptions.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"

namespace SequenceTesting {
namespace {

namespace Saves = Zividuz::Saves;

struct SaveFixture {
    SequenceLevel room;
    Saves::DataModelCache cache;

    SaveFixture()
    {
        // The cache is built from the list that Types() returns, so the sequence types must be
        // registered before it is initialized.
        Sequences::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Writes the table in the save's binary or text form and reads it back.
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary)
    {
        return TestSupport::SaveRoundTrip(table, binary, cache);
    }
};

TEST(SequenceSave, ACheckpointRoundTripRestoresRegistriesTimerAndScript)
{
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        SaveFixture f;
        SequenceLevel& room = f.room;
        auto& script = room.world.scripts.scripts["sequence_lookup.lua"];
        std::vector<std::string> restoredCalls;
        script.globals["create"] = [&](auto) { restoredCalls.push_back("create"); };
        script.globals["postLevelLoad"] = [&](std::span<const LuaValue> arguments) {
            auto& sequence = *static_cast<ScriptedSequence*>(ScriptHost::current->Accessor("get_Sequence"));
            // The lookups run on a fresh load alone. After a restore the flag is true and they are
            // skipped, so the registries checked below are filled from the saved data, not by this
            // script.
            if (!arguments[0]._bool) {
                sequence.GetMarker("spot");
                sequence.GetPolygon("area");
                sequence.GetObject("intro");
            }
            restoredCalls.push_back(arguments[0]._bool ? "post restored" : "post fresh");
        };
        ASSERT_TRUE(room.Load("sequence_script"));
        SequenceCodeSystem& system = room.System();
        auto& sequence = static_cast<ScriptedSequence&>(*system.entities.at(0)->Context());
        sequence.Timer().Set(5.0f);
        // Sixty fixed steps use up about 1 of the 5 seconds. The restored clock stands at 500
        // instead of about 101, so a difference near 1 shows that elapsed time survives, not an
        // absolute start.
        room.world.Step(60);

        Saves::DataInstances table(&f.cache);
        ASSERT_EQ(table.Save(&system), 1);
        Saves::DataInstances read = f.RoundTrip(table, binary);

        // The restore runs in a world that loads from a save.
        TestSequenceWorld restoredWorld;
        restoredWorld.level = &room.level;
        restoredWorld.loadingFromSave = true;
        restoredWorld.clock.time = 500.0;
        restoredWorld.scripts.scripts = room.world.scripts.scripts;
        // The copied functions still refer to this same vector, so the entries of the first load
        // are cleared before the restore.
        restoredCalls.clear();
        SequenceCode::worldForRestore = &restoredWorld;
        read.InitializeRead(nullptr);
        auto* loaded = read.Load<SequenceCodeSystem>(1);
        // Reset before the next assertion can return, so a failed test leaves no static pointer to
        // the local world behind.
        SequenceCode::worldForRestore = nullptr;
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->entities.size(), 1u);
        SequenceCode& code = *loaded->entities[0];
        auto* restored = dynamic_cast<ScriptedSequence*>(code.Context());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->seq, &code);
        EXPECT_EQ(restored->game, &restoredWorld);
        EXPECT_TRUE(restored->isLoadingFromSave);
        EXPECT_EQ(restored->name, "sequence_lookup.lua");
        EXPECT_EQ(restored->code, sequence.code);
        EXPECT_EQ(restored->objects.size(), 1u);
        EXPECT_EQ(restored->objects.at("intro"), &code) << "the object comes back as the restored one";
        EXPECT_EQ(restored->markers.at("spot"), Vector2(100, 50));
        EXPECT_EQ(restored->polygons.at("area"), (std::vector<Vector2>{{200, 40}, {232, 40}, {232, 56}}));
        EXPECT_NEAR(restored->Timer().TimeDifference(), 1.0, 0.01);
        EXPECT_FLOAT_EQ(restored->Timer().Period(), 5.0f);
        EXPECT_FALSE(code.IsCheckpointPending());
        EXPECT_EQ(restoredCalls, std::vector<std::string>{"create"});

        code.PostLevelLoad();
        EXPECT_EQ(restoredCalls, (std::vector<std::string>{"create", "post restored"}));
        EXPECT_EQ(restored->GetMarker("spot"), Vector2(100, 50));
        code.Update();
        EXPECT_EQ(restoredWorld.checkpoints, 0);
        code.Dispose();
    }
}

TEST(SequenceSave, RegistryListsOfUnequalLengthOrAbsurdPolygonsAreCorrupted)
{
    Saves::DataModelCache cache;
    Saves::DataInstances table(&cache);
    ScriptedSequence sequence;
    struct Case {
        const char* what;
        Sequences::SequenceRegistryLists lists;
    };
    // The six lists go in pairs: object names with numbers, marker names with positions, polygon
    // names with points. The first three cases break a pair's equal length, such as two names
    // against one number; the last has matching lengths but one point over the limit.
    const std::vector<Case> cases{
        {"objects", {{"a", "b"}, {1}, {}, {}, {}, {}}},
        {"markers", {{}, {}, {"a"}, {}, {}, {}}},
        {"polygons", {{}, {}, {}, {}, {"a"}, {{}, {}}}},
        {"huge", {{}, {}, {}, {}, {"a"}, {std::vector<Vector2>(Sequences::SequenceRegistryLists::maxPolygonPoints + 1)}}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.lists.Restore(table, sequence), Saves::SaveFileCorruptedOrIOErrorException) << c.what;
    // Restore replaces the registry instead of adding to it: kept is gone afterwards and m is the
    // one marker left. The object number -1 comes back as a null pointer under its name, not as a
    // missing entry.
    sequence.markers["kept"] = Vector2(1, 1);
    const Sequences::SequenceRegistryLists fine{{"gone"}, {-1}, {"m"}, {Vector2(3, 4)}, {}, {}};
    fine.Restore(table, sequence);
    EXPECT_EQ(sequence.objects.at("gone"), nullptr);
    EXPECT_EQ(sequence.markers.size(), 1u);
    EXPECT_EQ(sequence.markers.at("m"), Vector2(3, 4));
}

} // namespace
} // namespace SequenceTesting
