// The door's records through the binary save form: a system with its doors in order, a door
// saved open or in mid-motion, and the record members a restore refuses.
#include "DoorWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "engine/errors/EngineException.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace MechanismTesting;
namespace Saves = Zividuz::Saves;
using ::testing::HasSubstr;

namespace {

// Saves a door or a door system into a table, sends the table through its written form and loads
// the copies back for comparison. A test saves with Save, may spoil records with EditRecord, then
// calls RoundTrip and loads object 1 from the table it returns. The type cache serves both the
// written and the read table. That read table must outlive the loaded objects, so tests keep it in
// a local beside the pointers they check.
struct DoorSaves : DoorRoom {
    Saves::DataModelCache cache;

    void SetUp() override
    {
        DoorRoom::SetUp();
        Objects::RegisterMechanismSavedTypes();
        Logic::RegisterSavedTypes();
        // The cache is built from the registered type list, so both registrations have to run
        // before it.
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // The table written and read back; the restored objects stay in it.
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary = true)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        // The table just read is a new one that knows nothing of this room, so it gets the room's
        // world before reading starts and before a door is loaded.
        read.Provide<Objects::IMechanismWorld>(&mech);
        read.InitializeRead(nullptr);
        return read;
    }
    // Changes records in memory after Save and before they are written. The cast picks the records
    // of type T and passes over the rest; if none matches, nothing is edited and the expected
    // error fails to appear.
    template <class T, class Edit>
    static void EditRecord(Saves::DataInstances& table, Edit edit)
    {
        for (auto& record : table.data)
            if (auto* typed = dynamic_cast<T*>(record.get()))
                edit(*typed);
    }
    // Loads object 1 and turns the failure into text. A load that succeeds gives "(no error)",
    // which matches none of the expected messages, so the test then fails with a readable reason.
    std::string RestoreError(Saves::DataInstances& read)
    {
        try {
            read.Load<Door>(1);
        } catch (const Zividuz::Engine::EngineException& e) {
            return e.what();
        }
        return "(no error)";
    }
};

} // namespace

TEST(DoorRecords, TheDoorsRecordHoldsItsMembersInOrderAndMakesNothing)
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<Door::Data>()->Fields())
        names.emplace_back(field->Name());
    // ElementsAre compares order and count too, so a member that is added, renamed or moved fails
    // here.
    EXPECT_THAT(names, ::testing::ElementsAre("chamber", "state", "operating", "openingTimeScaler", "closingTimeScaler",
                                              "doorPosition", "doorOpenedOffset", "mode"));
    EXPECT_EQ(Reflection::TypeOf<Door::Data>()->FullName(), "Zividuz.Gameplay.Objects.Door+Data");
    std::vector<std::string> system;
    for (const auto* field : Reflection::TypeOf<DoorSystem::Data>()->Fields())
        system.emplace_back(field->Name());
    EXPECT_THAT(system, ::testing::ElementsAre("mainOrder", "entities"));
    EXPECT_EQ(Reflection::TypeOf<DoorSystem::Data>()->FullName(), "Zividuz.Gameplay.Objects.DoorSystem+Data");
    const Door::Data empty;
    // A record built by default refers to no node and no chamber, which is the "makes nothing" of
    // the test's name.
    EXPECT_EQ(empty.state.i, Saves::Ref::invalidIndex);
    EXPECT_EQ(empty.chamber.i, Saves::Ref::invalidIndex);
    // The save table's two entries are filled.
    Objects::RegisterMechanismSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        EXPECT_TRUE(pending != "Door" && pending != "DoorSystem") << pending;
}

TEST_F(DoorSaves, ASystemComesBackWithItsDoorsInOrderAndEachDoorWithItsFieldsAndNodes)
{
    // The two doors differ in mode, state, both scalers and position, so swapped doors or fields
    // would show in the comparison.
    Door& a = Make(DoorMode::CLOSE_TO_CEILING, false, 2.0f, 0.5f, Vector2(100, 176));
    Door& b = Make(DoorMode::CLOSE_TO_FLOOR, true, 1.0f, 3.0f, Vector2(300, 176));
    DoorSystem system;
    system.Add(static_cast<Zividuz::Engine::GameObject&>(a));
    system.Add(static_cast<Zividuz::Engine::GameObject&>(b));
    Saves::DataInstances table(&cache);
    // The system is the first object saved and gets number 1, the number loaded below.
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = RoundTrip(table);
    DoorSystem* back = read.Load<DoorSystem>(1);
    ASSERT_NE(back, nullptr);
    // Stops the test on a wrong count, because the next line indexes both entries.
    ASSERT_EQ(back->entities.size(), 2u);
    const Door* doorsBack[] = {back->entities[0], back->entities[1]};
    const Door* original[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Door& d = *doorsBack[i];
        const Door& o = *original[i];
        EXPECT_NE(&d, &o);
        EXPECT_EQ(d.mode, o.mode);
        EXPECT_EQ(d.doorPosition, o.doorPosition);
        EXPECT_EQ(d.doorOpenedOffset, o.doorOpenedOffset);
        EXPECT_EQ(d.openingTimeScaler, o.openingTimeScaler);
        EXPECT_EQ(d.closingTimeScaler, o.closingTimeScaler);
        ASSERT_NE(d.StateNode(), nullptr);
        // The node must be a new object with the old value. A pointer to the original node would
        // tie the restored door to the room it was saved from.
        EXPECT_NE(d.StateNode(), o.StateNode());
        EXPECT_EQ(d.StateNode()->Value(), o.StateNode()->Value());
        ASSERT_NE(d.get_OperatingState(), nullptr);
        // The record has no member for bodies, so these four come from the restore itself.
        EXPECT_EQ(d.get_Bodies()->Count(), 4) << "rebuilt";
    }
    EXPECT_EQ(back->mainOrder, Zividuz::Scene::ObjectTypeOrder::DOOR);
    EXPECT_EQ(back->entities[0]->mode, DoorMode::CLOSE_TO_CEILING);
}

TEST_F(DoorSaves, ADoorSavedOpenIsRebuiltOpenWithItsBodiesMovedByMode)
{
    for (const DoorMode mode : {DoorMode::CLOSE_TO_CEILING, DoorMode::CLOSE_TO_FLOOR}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Door& door = Make(mode, true);
        Saves::DataInstances table(&cache);
        table.Save(&door);
        Saves::DataInstances read = RoundTrip(table);
        Door* back = read.Load<Door>(1);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(IsIn(*back, back->Opened()));
        // The opened panel lies 64 up for the ceiling mounting and 64 down for the floor mounting,
        // so a restore that ignored the mode would get one sign wrong.
        EXPECT_EQ(BodiesOffset(*back), mode == DoorMode::CLOSE_TO_CEILING ? Vector2(0, -64) : Vector2(0, 64));
    }
}

TEST_F(DoorSaves, ADoorSavedInMidMotionComesBackStillInItsStateAndStillOperatingUntilItsChamberMoves)
{
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        // The door starts at the opposite end, so that setting the state below begins a motion.
        Door& door = Make(DoorMode::CLOSE_TO_CEILING, !opening);
        door.StateNode()->SetState(opening ? 1.0f : 0.0f);
        // At 60 steps a second this is 2 s into the opening or a third of a second into the
        // closing. The two asserts that follow prove that the panel is moving then.
        Step(opening ? 120 : 20);
        ASSERT_TRUE(door.IsAnimating());
        ASSERT_EQ(door.get_OperatingState()->Value(), 1.0f);
        Saves::DataInstances table(&cache);
        table.Save(&door);
        Saves::DataInstances read = RoundTrip(table);
        Door* back = read.Load<Door>(1);
        ASSERT_NE(back, nullptr);
        // The record holds the state but no progress of the motion, so the door comes back at the
        // motion's end: an interrupted opening is fully open at -64, an interrupted closing is
        // shut at zero.
        EXPECT_TRUE(IsIn(*back, opening ? back->Opened() : back->Closed()));
        EXPECT_EQ(BodiesOffset(*back), opening ? Vector2(0, -64) : Vector2());
        EXPECT_FALSE(back->IsAnimating());
        EXPECT_EQ(back->get_OperatingState()->Value(), 1.0f) << "the record keeps it; the restore leaves it";
        back->OnChamberActivate();
        EXPECT_EQ(back->get_OperatingState()->Value(), 0.0f);
    }
}

TEST_F(DoorSaves, AnEditedModeOrSystemOrderFailsTheRestoreNamingTheRecordAndMember)
{
    const struct {
        const char* what;
        std::function<void(Saves::DataInstances&)> edit;
        const char* message;
    } cases[] = {
        {"mode 7", [](Saves::DataInstances& t) { EditRecord<Door::Data>(t, [](Door::Data& d) { d.mode = static_cast<DoorMode>(7); }); },
         "Corrupted save: Zividuz.Gameplay.Objects.Door+Data.mode is 7"},
        {"mode -1", [](Saves::DataInstances& t) { EditRecord<Door::Data>(t, [](Door::Data& d) { d.mode = static_cast<DoorMode>(-1); }); },
         "Corrupted save: Zividuz.Gameplay.Objects.Door+Data.mode is -1"},
        {"a scaler that is no number",
         [](Saves::DataInstances& t) { EditRecord<Door::Data>(t, [](Door::Data& d) { d.closingTimeScaler = NAN; }); },
         "Corrupted save: Zividuz.Gameplay.Objects.Door+Data.closingTimeScaler"},
        {"no state node", [](Saves::DataInstances& t) { EditRecord<Door::Data>(t, [](Door::Data& d) { d.state.i = Saves::Ref::invalidIndex; }); },
         "Corrupted save: Zividuz.Gameplay.Objects.Door+Data.state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Door& door = Make();
        Saves::DataInstances table(&cache);
        table.Save(&door);
        // The edit comes after Save, which would otherwise fill the record with the door's good
        // values.
        c.edit(table);
        // This runs outside RestoreError, so the bad value has to pass through the written form
        // unharmed and be refused at the load.
        Saves::DataInstances read = RoundTrip(table);
        EXPECT_THAT(RestoreError(read), HasSubstr(c.message));
    }
    DoorSystem system;
    system.Add(static_cast<Zividuz::Engine::GameObject&>(Make()));
    Saves::DataInstances table(&cache);
    table.Save(&system);
    // LAMP is a real order with the value 40, but a door system must have DOOR, so being a known
    // enum value is not enough.
    EditRecord<DoorSystem::Data>(table, [](DoorSystem::Data& d) { d.mainOrder = Zividuz::Scene::ObjectTypeOrder::LAMP; });
    Saves::DataInstances read = RoundTrip(table);
    try {
        read.Load<DoorSystem>(1);
        // Reached when the load returns normally; without it a restore that accepts the order
        // would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Corrupted save: Zividuz.Gameplay.Objects.DoorSystem+Data.mainOrder is 40"));
    }
}
