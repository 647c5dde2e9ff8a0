// The turret's records through the binary save form: a turret saved mid-sweep comes back with
// its aim, nodes, type and its controller's sweep, and sweeps on; a record without a detection
// node gets a new one; what a restore refuses.
#include "MachineWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/machines/MachineSavedTypes.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace MachineTesting;
namespace Saves = Zividuz::Saves;
namespace Logic = Zividuz::Gameplay::Logic;
using Zividuz::Gameplay::Objects::TurretSystem;

// Angles are whole ten-thousandths of a degree: a full turn is 3600000 and half a turn 1800000.
constexpr int32_t deg = 10000;

// Takes the member names in the order the type's reflection lists them. Compared through
// ElementsAre, a renamed, added, dropped or moved member fails the test.
template <class T>
std::vector<std::string> Fields()
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<T>()->Fields())
        names.emplace_back(field->Name());
    return names;
}

struct TurretSaves : TurretRig {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        TurretRig::SetUp();
        // Both registrations come before the cache is initialized, because the cache is built from
        // the list of registered types.
        Zividuz::Gameplay::Objects::RegisterMachineSavedTypes();
        Logic::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
        world.cameraChamber = nullptr;
    }
    // Writes the table out and reads it back through the same type cache. The world is provided
    // before anything is loaded, so that it is at hand when a turret is rebuilt.
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        read.Provide<IMachineWorld>(&world);
        read.InitializeRead(nullptr);
        return read;
    }
};

TEST(TurretRecords, TheRecordsHoldTheirMembersInOrderAndLeaveThePendingList)
{
    using ::testing::ElementsAre;
    EXPECT_THAT(Fields<Turret::Data>(),
                ElementsAre("chamber", "aiController", "position", "aim", "state", "detectionState", "projectileType"));
    EXPECT_THAT(Fields<TurretController::Data>(),
                ElementsAre("visibilityFrames", "controllee", "scanAngleStart", "scanAngleEnd", "currentAngle",
                            "scanDirection", "rotationSpeed", "distanceRadius"));
    EXPECT_THAT(Fields<TurretSystem::Data>(), ElementsAre("mainOrder", "entities"));
    EXPECT_EQ(Reflection::TypeOf<TurretController::Data>()->FullName(), "Zividuz.Gameplay.AI.TurretController+Data");
    // This is a plain TEST without the fixture, so it registers the types itself before looking at
    // what is still pending.
    Zividuz::Gameplay::Objects::RegisterMachineSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* name : {"Turret", "TurretSystem", "TurretController"})
            EXPECT_NE(pending, name);
}

// The initial angle −1 means the middle of the range, which is 0 for 315° to 45°. Seven steps down
// at 2° then give −14°, held as −140000. The negative value has to survive the save as it is, not
// come back as 346°.
TEST_F(TurretSaves, ATurretSavedMidSweepComesBackAndSweepsOn)
{
    Turret& turret = world.MakeTurret({200, 40}, 315 * deg, 45 * deg, -1, -1, 2 * deg, true, TurretProjectileType::FLAME);
    world.StepTurrets(7);
    TurretController& c = *turret.Controller();
    ASSERT_EQ(c.CurrentAngle(), -14 * deg);
    TurretSystem system;
    system.Add(static_cast<Engine::GameObject&>(turret));
    Saves::DataInstances table(&cache);
    // Save returns the record's number. The first object saved gets 1, the number Load asks for
    // below.
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<TurretSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    Turret& t = *back->entities[0];
    EXPECT_EQ(t.get_Position(), Vector2(200, 40));
    EXPECT_EQ(t.Aim(), turret.Aim());
    EXPECT_EQ(t.ProjectileType(), TurretProjectileType::FLAME);
    EXPECT_TRUE(t.IsOn());
    ASSERT_NE(t.get_DetectionState(), nullptr);
    ASSERT_NE(t.Controller(), nullptr);
    const TurretController& r = *t.Controller();
    EXPECT_EQ(r.controllee, &t);
    EXPECT_EQ(r.ScanAngleStart(), 315 * deg);
    EXPECT_EQ(r.ScanAngleEnd(), 45 * deg);
    EXPECT_EQ(r.CurrentAngle(), -14 * deg);
    EXPECT_EQ(r.ScanDirection(), -1);
    EXPECT_EQ(r.RotationSpeed(), 2 * deg);
    EXPECT_EQ(r.DistanceRadius(), 900.0f);
    EXPECT_EQ(r.visibilityFrames, c.visibilityFrames);
    EXPECT_EQ(r.MiddleAngle(), 0);
    // One step takes the restored sweep from −14° to −16°; a sweep begun again at the middle would
    // stand at −2°.
    t.Update();
    EXPECT_EQ(t.Controller()->CurrentAngle(), -16 * deg) << "sweeping on from where it was";
    back->entities[0]->Dispose();
}

TEST_F(TurretSaves, ARecordWithoutADetectionNodeGetsANewOneOff)
{
    Turret& turret = world.MakeTurret({200, 40}, 0, 90 * deg, -1, 1, deg);
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&turret), 1);
    // The saved record is altered before the round trip, with an empty reference in place of the
    // detection node. The cast finds the turret's record among the others in the table.
    for (auto& record : table.data)
        if (auto* data = dynamic_cast<Turret::Data*>(record.get()))
            data->detectionState = Saves::Ref{};
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<Turret>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->get_DetectionState(), nullptr);
    EXPECT_FALSE(back->get_DetectionState()->IsOn());
    back->Dispose();
}

TEST_F(TurretSaves, ARestoreRefusesAnglesOutsideATurnAndASpeedOfHalfATurn)
{
    struct Case {
        const char* member;
        void (*spoil)(TurretController::Data&);
    };
    // The start and end angles are one unit outside 0 to 3599999, and the speed is exactly half a
    // turn. Direction 0, which a map may give and which then means +1, is refused in a record.
    const Case cases[] = {
        {"scanAngleStart", [](TurretController::Data& d) { d.scanAngleStart = 3600000; }},
        {"scanAngleEnd", [](TurretController::Data& d) { d.scanAngleEnd = -1; }},
        {"currentAngle", [](TurretController::Data& d) { d.currentAngle = 2147483647; }},
        {"scanDirection", [](TurretController::Data& d) { d.scanDirection = 0; }},
        {"rotationSpeed", [](TurretController::Data& d) { d.rotationSpeed = 1800000; }},
    };
    Turret& turret = world.MakeTurret({200, 40}, 0, 90 * deg, -1, 1, deg);
    for (const Case& k : cases) {
        // Each case saves the turret afresh, since spoiling changes the records in place; a bad
        // value left from the case before could be the one reported.
        Saves::DataInstances table(&cache);
        ASSERT_EQ(table.Save(&turret), 1);
        for (auto& record : table.data)
            if (auto* data = dynamic_cast<TurretController::Data*>(record.get()))
                k.spoil(*data);
        Saves::DataInstances read = RoundTrip(table);
        try {
            // The refusal is expected from Load, where the objects are rebuilt; the round trip
            // before it must still succeed with the spoiled value.
            read.Load<Turret>(1);
            ADD_FAILURE() << k.member << " is refused";
        } catch (const std::exception& e) {
            // The message has to name the record type and the spoiled member, so a refusal for
            // some other reason does not pass.
            EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("TurretController+Data.") + k.member)) << e.what();
        }
    }
}

} // namespace
