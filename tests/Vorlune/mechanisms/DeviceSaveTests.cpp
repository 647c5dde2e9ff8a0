// The records of the plain door, the block door, the flood gate and the glass wall through the
// binary save form, with their systems' lists, and the members a restore refuses.
#include "DeviceRoom.h"

#include "../saves/SaveRoundTrip.h"
#include "engine/errors/EngineException.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace MechanismTesting;
namespace Saves = Zividuz::Saves;
namespace Logic = Zividuz::Gameplay::Logic;
using ::testing::HasSubstr;

namespace {

// Saves devices into a table, passes it through the binary form and compares what is loaded with
// the originals. The fixture registers the saved types and then builds the cache from them;
// RoundTrip hands the mechanisms' world to the new table before a test loads anything by the
// number that Save returned. Originals and restored devices live side by side on the same mech, so
// its recorded sounds and particles are cleared before loading wherever a test checks for silence.
// The record test needs no room and looks only at the reflected types.
struct DeviceSaves : DeviceRoom {
    // The tables keep working with this cache by address, so it is a fixture member and outlives
    // the ones made inside a test.
    Saves::DataModelCache cache;

    void SetUp() override
    {
        DeviceRoom::SetUp();
        // Runs again for each test of the fixture, so registration has to bear repeated calls in
        // one process.
        Objects::RegisterMechanismSavedTypes();
        Logic::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        // Has to come before the first Load: a restored device is built against this world, just
        // as Initialize receives it for a new one.
        read.Provide<Objects::IMechanismWorld>(&mech);
        read.InitializeRead(nullptr);
        return read;
    }
    // Returns the names in the order reflection lists them, so the ElementsAre checks catch a
    // moved member as well as a renamed one.
    template <class T>
    static std::vector<std::string> Fields()
    {
        std::vector<std::string> names;
        for (const auto* field : Reflection::TypeOf<T>()->Fields())
            names.emplace_back(field->Name());
        return names;
    }
};

} // namespace

// A save identifies its members by this layout. A change to a record's fields, their order or a
// type's full name has to be made here too, and it affects saves already written.
TEST(DeviceRecords, TheRecordsHoldTheirMembersInOrderUnderTheirNames)
{
    using ::testing::ElementsAre;
    EXPECT_THAT(DeviceSaves::Fields<PlainDoor::Data>(),
                ElementsAre("chamber", "position", "isLeft", "isOpened", "isLocked", "isLockedForAI", "isDemolished",
                            "canBeLocked", "strength", "wingOffset"));
    EXPECT_THAT(DeviceSaves::Fields<BlockDoor::Data>(), ElementsAre("position", "width", "height", "state"));
    EXPECT_THAT(DeviceSaves::Fields<FloodGate::Data>(), ElementsAre("chamber", "state", "operating", "gatePosition", "mode"));
    EXPECT_THAT(DeviceSaves::Fields<GlassWall::Data>(),
                ElementsAre("leftTop", "rightBottom", "isReinforced", "isDestroyed", "health", "cracks", "crackTypes"));
    EXPECT_THAT(DeviceSaves::Fields<Objects::PlainDoorSystem::Data>(), ElementsAre("mainOrder", "entities"));
    EXPECT_THAT(DeviceSaves::Fields<Objects::BlockDoorSystem::Data>(), ElementsAre("entities"));
    EXPECT_THAT(DeviceSaves::Fields<PlainDoor::PlainDoorConfig>().size(), 12u);
    // Nested types are joined to their owner with a plus sign, and the namespaces are separated by
    // dots.
    EXPECT_EQ(Reflection::TypeOf<PlainDoor::Data>()->FullName(), "Zividuz.Gameplay.Objects.PlainDoor+Data");
    EXPECT_EQ(Reflection::TypeOf<PlainDoor::SoundSieve>()->FullName(), "Zividuz.Gameplay.Objects.PlainDoor+SoundSieve");
    EXPECT_EQ(Reflection::TypeOf<PlainDoor::ReactiveDoorState>()->FullName(),
              "Zividuz.Gameplay.Objects.PlainDoor+ReactiveDoorState");
    EXPECT_EQ(Reflection::TypeOf<Objects::GlassWallSystem::Data>()->FullName(),
              "Zividuz.Gameplay.Objects.GlassWallSystem+Data");
    // This test has no fixture to register the types, so it does so itself before it reads the
    // pending list. None of the eight names may still be waiting there.
    Objects::RegisterMechanismSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* name : {"PlainDoor", "PlainDoorSystem", "BlockDoor", "BlockDoorSystem", "FloodGate",
                                 "FloodGateSystem", "GlassWall", "GlassWallSystem"})
            EXPECT_NE(pending, name);
}

TEST_F(DeviceSaves, PlainDoorsComeBackAtTheirOpennessAndADemolishedOneWithoutBodies)
{
    PlainDoor& half = Door(2, Vector2(100, 176), true, true, true);
    // Door() set this lock because the strength is 2; it is taken off so that the door can open
    // during the steps.
    half.isLocked = false;
    // Fifteen steps leave the wing on its way. The bounds below make sure of that, since a fully
    // open or closed door would not show that the openness itself is saved.
    Step(15);
    const float openness = half.Openness();
    ASSERT_GT(openness, 0.3f);
    ASSERT_LT(openness, 0.7f);
    PlainDoor& broken = Door(0, Vector2(300, 176));
    broken.Destroy(broken.Detector(0), Vector2(10, 0));
    Objects::PlainDoorSystem system;
    system.Add(static_cast<Engine::GameObject&>(half));
    system.Add(static_cast<Engine::GameObject&>(broken));
    Saves::DataInstances table(&cache);
    // The system is the first object saved and gets number 1, which the Load below asks for.
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<Objects::PlainDoorSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 2u);
    const PlainDoor& a = *back->entities[0];
    // Compared exactly, with no tolerance: the binary form has to bring the float back unchanged.
    EXPECT_EQ(a.Openness(), openness);
    // The target is still the open end, so the restored door goes on opening from where it was.
    EXPECT_EQ(a.wingOffset->target, 1.0f);
    EXPECT_EQ(a.strength, 2);
    EXPECT_TRUE(a.isLeft);
    EXPECT_TRUE(a.isOpened);
    EXPECT_EQ(a.Config().spriteClosed, "Objects/door_wooden_closed");
    EXPECT_TRUE(a.AreBodiesInSimulation());
    // The detector has to stand at the restored openness and not at the closed place. A left wing
    // slides towards smaller x by 24 units in all, so an openness of 0.5 would put it at 88.
    EXPECT_EQ(a.Detector(0)->center->Position(), Vector2(100 - openness * 24, 182));
    const PlainDoor& b = *back->entities[1];
    EXPECT_TRUE(b.isDemolished);
    EXPECT_FALSE(b.AreBodiesInSimulation());
    EXPECT_FALSE(b.Detector(0)->isActive);
    EXPECT_FALSE(b.BaseBody()->isActive);
    // The demolished neighbour must not have switched off the bodies of the door that still
    // stands.
    EXPECT_TRUE(a.Detector(0)->isActive);
}

TEST_F(DeviceSaves, BlockDoorsFloodGatesAndGlassWallsComeBackEqual)
{
    BlockDoor& blocks = Blocks(Vector2(100, 100), 32, 64, true);
    FloodGate& gate = Gate(FloodGateMode::VERTICAL, true, Vector2(300, 40));
    GlassWall& wall = Wall(Vector2(100, 200), Vector2(420, 232));
    GlassWall& shattered = Wall(Vector2(100, 300), Vector2(132, 364));
    // A blow of 3 only cracks the long wall, while the 30 points below shatter the small one, so
    // both states go into one system.
    wall._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 3, Vector2(), Vector2(150, 190), nullptr);
    shattered._Hurtable_Hurt(Zividuz::Engine::HurtType::EXPLOSION, nullptr, 30, Vector2(), Vector2(90, 320), nullptr);
    Step();
    ASSERT_TRUE(shattered.isDestroyed);
    Objects::BlockDoorSystem blockSystem;
    blockSystem.Add(static_cast<Engine::GameObject&>(blocks));
    Objects::FloodGateSystem gateSystem;
    gateSystem.Add(static_cast<Engine::GameObject&>(gate));
    Objects::GlassWallSystem wallSystem;
    wallSystem.Add(static_cast<Engine::GameObject&>(wall));
    wallSystem.Add(static_cast<Engine::GameObject&>(shattered));
    Saves::DataInstances table(&cache);
    // All three systems share one table, and each is loaded again by its own number.
    const int32_t b = table.Save(&blockSystem), g = table.Save(&gateSystem), w = table.Save(&wallSystem);
    // The blows and the step above left their own sounds and particles. Once these lists are
    // empty, an entry found at the end can only come from loading.
    mech.plain.clear();
    mech.particles.clear();
    mech.bursts.clear();
    Saves::DataInstances read = RoundTrip(table);

    auto* blocksBack = read.Load<Objects::BlockDoorSystem>(b);
    ASSERT_EQ(blocksBack->entities.size(), 1u);
    EXPECT_EQ(blocksBack->entities[0]->position, blocks.position);
    EXPECT_EQ(blocksBack->entities[0]->height, 64);
    EXPECT_TRUE(blocksBack->entities[0]->StateNode()->IsOn());
    // The record holds no gate flag, only the state, so the gate has to be set again from the
    // state on loading.
    EXPECT_FALSE(blocksBack->entities[0]->IsGateActive());

    auto* gatesBack = read.Load<Objects::FloodGateSystem>(g);
    ASSERT_EQ(gatesBack->entities.size(), 1u);
    const FloodGate& gb = *gatesBack->entities[0];
    EXPECT_EQ(gb.mode, FloodGateMode::VERTICAL);
    EXPECT_EQ(gb.gatePosition, Vector2(300, 40));
    // The gate comes back already open, with no step run and no movement in between.
    EXPECT_EQ(gb.CurrentPhase(), FloodGate::Phase::OPENED);
    EXPECT_EQ(gatesBack->mainOrder, Zividuz::Scene::ObjectTypeOrder::FLOODGATE);

    auto* wallsBack = read.Load<Objects::GlassWallSystem>(w);
    ASSERT_EQ(wallsBack->entities.size(), 2u);
    const GlassWall& wb = *wallsBack->entities[0];
    // The 17 fits a start of 20 less the 3 points of the blow.
    EXPECT_EQ(wb.health, 17);
    EXPECT_EQ(wb.cracks, wall.cracks);
    EXPECT_EQ(wb.crackTypes, wall.crackTypes);
    EXPECT_EQ(wb.Bodies().Count(), wall.Bodies().Count());
    const GlassWall& sb = *wallsBack->entities[1];
    EXPECT_TRUE(sb.isDestroyed);
    // A shattered wall keeps its entry in the system but must come back without bodies, or an
    // unseen wall would block the way.
    EXPECT_TRUE(sb.Bodies().IsDestroyed());
    EXPECT_TRUE(mech.plain.empty()) << "no sound on the way back";
    EXPECT_TRUE(mech.particles.empty());
    EXPECT_TRUE(mech.bursts.empty());
}

TEST_F(DeviceSaves, AnEditedSaveIsRefusedNamingTheRecordAndMember)
{
    GlassWall& wall = Wall(Vector2(100, 200), Vector2(420, 232));
    wall._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 3, Vector2(), Vector2(150, 190), nullptr);
    FloodGate& gate = Gate();
    Saves::DataInstances table(&cache);
    const int32_t w = table.Save(&wall), g = table.Save(&gate);
    // The records are edited after Save and before the round trip, so the bad values pass through
    // the binary form like those of a changed file. The table holds records of several types, and
    // the casts pick out the two that matter.
    for (auto& record : table.data) {
        if (auto* data = dynamic_cast<GlassWall::Data*>(record.get()))
            data->crackTypes.push_back(2);
        if (auto* data = dynamic_cast<FloodGate::Data*>(record.get()))
            data->mode = static_cast<FloodGateMode>(5);
    }
    // The round trip itself has to succeed, since it runs outside the lambda that catches. The
    // refusal is expected only when a record is loaded.
    Saves::DataInstances read = RoundTrip(table);
    // Returns the exception's text, or a fixed phrase when nothing was thrown, so a load that
    // wrongly succeeds fails the match with a readable message.
    const auto error = [&](auto load) -> std::string {
        try {
            load();
        } catch (const Zividuz::Engine::EngineException& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_THAT(error([&] { read.Load<GlassWall>(w); }), HasSubstr("GlassWall+Data.crackTypes"));
    EXPECT_THAT(error([&] { read.Load<FloodGate>(g); }), HasSubstr("FloodGate+Data.mode"));
}
