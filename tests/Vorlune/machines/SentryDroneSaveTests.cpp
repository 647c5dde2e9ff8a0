// The sentry drone's records through the binary save form: a flying drone comes back where it
// was, moving as it moved, with its timers, sounds and shield; a booting one stays silent until
// its boot ends; what a restore refuses.
#include "SentryDroneRig.h"

#include "../saves/SaveRoundTrip.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/machines/MachineSavedTypes.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace MachineTesting;
namespace Saves = Zividuz::Saves;
using Zividuz::Gameplay::Objects::SentryDroneSystem;

struct SentryDroneSaves : DroneRig {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        DroneRig::SetUp();
        Zividuz::Gameplay::Objects::RegisterMachineSavedTypes();
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        // The components' entries, which the humans' registration gives in the game.
        Saves::SavedTypes::Add("Shield", Reflection::TypeOf<Zividuz::Gameplay::Objects::Shield::Data>());
        Saves::SavedTypes::Add("ItemDrop", Reflection::TypeOf<Zividuz::Gameplay::Objects::ItemDrop::Data>());
        // The cache is filled from the registered types, so all the registrations above must come
        // first.
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // The drone saved through its system and read back into this world.
    SentryDrone& RoundTrip(SentryDrone& drone)
    {
        SentryDroneSystem system;
        // The drone is saved as an entity of a system, so the trip covers the system's record as
        // well as the drone's.
        system.Add(static_cast<Zividuz::Engine::GameObject&>(drone));
        Saves::DataInstances table(&cache);
        // The system is the first object saved and gets id 1, the id that the load below asks for.
        EXPECT_EQ(table.Save(&system), 1);
        read = std::make_unique<Saves::DataInstances>(TestSupport::SaveRoundTrip(table, true, cache));
        // Both worlds are provided before the records are read, because a restored drone needs
        // live services that the save does not hold.
        read->Provide<IMachineWorld>(&world);
        read->Provide<Zividuz::Gameplay::Objects::SentryDroneWorld>(&droneWorld);
        read->InitializeRead(nullptr);
        auto* back = read->Load<SentryDroneSystem>(1);
        EXPECT_NE(back, nullptr);
        EXPECT_EQ(back->entities.size(), 1u);
        // The expectations above do not stop the function, so `at` is used: an empty list throws
        // here instead of giving a bad reference.
        restored = back->entities.at(0);
        return *restored;
    }
    ~SentryDroneSaves() override
    {
        // The restored drone is not in the rig's `drones`, so it is disposed here. This body runs
        // before the members are destroyed and before the base destructor disposes the original
        // drone.
        if (restored)
            restored->Dispose();
    }
    // Kept as a member, so the table outlives `RoundTrip` and is still there while the test uses
    // the restored drone.
    std::unique_ptr<Saves::DataInstances> read;
    SentryDrone* restored = nullptr;
};

template <class T>
std::vector<std::string> Fields()
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<T>()->Fields())
        names.emplace_back(field->Name());
    return names;
}

TEST(SentryDroneRecords, TheRecordsHoldTheirMembersInOrderAndLeaveThePendingList)
{
    using ::testing::ElementsAre;
    // The match is exact in names, count and order, so adding, renaming or moving a member of the
    // record fails here.
    EXPECT_THAT(Fields<SentryDrone::Data>(),
                ElementsAre("aiController", "propel", "panicSpinDirection", "startPoint", "isBootingUp", "isActivated",
                            "isDestroyed", "collided", "isAlarmed", "isOff", "hasBeenAlarmed", "health",
                            "bulletHealth", "shield", "drop", "noAmmo", "damageCooldown", "holdCooldown",
                            "bootingUpTimer", "bodyPoint", "weightBodyPoint"));
    EXPECT_THAT(Fields<SentryDroneSystem::Data>(), ElementsAre("mainOrder", "entities"));
    // The brain is a nested type, and its registered name joins the outer and inner names with a
    // plus sign.
    EXPECT_NE(Reflection::Registry::Instance().FindByFullName("Vorlune", "Zividuz.Gameplay.Objects.SentryDrone+SentryDroneBrain"),
              nullptr);
    Zividuz::Gameplay::Objects::RegisterMachineSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* name : {"SentryDrone", "SentryDroneSystem"})
            EXPECT_NE(pending, name);
}

TEST_F(SentryDroneSaves, AFlyingDroneSavedFarFromItsStartLoadsWhereItWasAndFliesOn)
{
    SentryDrone& drone = Fly({200, 100});
    controller.x = 1;
    Step(40);
    // The hit takes one of the two points of health and starts the damage cooldown. The five steps
    // after it put some time on that cooldown, so a timer restarted by the load would show.
    drone._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 1, {0, 1}, {200, 100}, nullptr);
    Step(5);
    ASSERT_GT(drone.get_Position().X, 230.0f);
    // Copies are taken before the round trip, to be compared exactly below: the binary form must
    // not round a position or a velocity.
    const Vector2 lower = drone.BodyPoint()->Position(), upper = drone.WeightBodyPoint()->Position();
    const Vector2 lowerV = drone.BodyPoint()->Velocity(), upperV = drone.WeightBodyPoint()->Velocity();
    const double sinceHit = drone.DamageCooldown().TimeDifference();

    SentryDrone& back = RoundTrip(drone);
    EXPECT_EQ(back.BodyPoint()->Position(), lower);
    EXPECT_EQ(back.WeightBodyPoint()->Position(), upper);
    EXPECT_EQ(back.BodyPoint()->Velocity(), lowerV);
    EXPECT_EQ(back.WeightBodyPoint()->Velocity(), upperV);
    // The clock stands still during the round trip, so the time since the hit must come back the
    // same, whatever way the record stores it.
    EXPECT_NEAR(back.DamageCooldown().TimeDifference(), sinceHit, 1e-6);
    EXPECT_EQ(back.Health(), 1);
    // The start point is saved apart from the body points; a restore that placed the drone at its
    // start would fail the position checks above.
    EXPECT_EQ(back.get_StartPoint(), Vector2(200, 100));
    EXPECT_TRUE(back.IsActivated());
    EXPECT_TRUE(back.get_Body()->IsDynamic());
    // The record has no ray results, so the detector begins afresh at 2, as in a newly made drone.
    EXPECT_EQ(back.FirstTimeRay(), 2);
    EXPECT_TRUE(Sounding(back.EngineSound()));
    EXPECT_TRUE(Sounding(back.AimSound()));
    EXPECT_EQ(back.ShieldComponent().owner, &back);
    ASSERT_NE(back.CurrentController(), nullptr) << "a restored drone gets a mind";
}

TEST_F(SentryDroneSaves, ADroneSavedWhileBootingStaysSilentUntilItsBootEnds)
{
    SentryDrone& drone = Fly({200, 100}, SentryDroneStartMode::BOOT);
    Step(30);
    SentryDrone& back = RoundTrip(drone);
    EXPECT_TRUE(back.IsBootingUp());
    EXPECT_FALSE(Sounding(back.EngineSound()));
    EXPECT_NEAR(back.BootingUpTimer().TimeDifference(), 0.5, 0.02);
    // `Step` would update only the rig's own drones, so the clock and the restored drone are moved
    // by hand. About 0.5 s of the 1.3 s boot has passed, which leaves some 48 steps of a sixtieth
    // of a second; the limit of 60 ends the loop if the boot never does.
    for (int i = 0; i < 60 && back.IsBootingUp(); ++i) {
        world.clock.time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
        back.Update();
    }
    EXPECT_FALSE(back.IsBootingUp());
    EXPECT_TRUE(Sounding(back.EngineSound()));
}

TEST_F(SentryDroneSaves, ARestoreRefusesPointsThatAreNotNumbers)
{
    SentryDrone& drone = Fly({200, 100});
    SentryDroneSystem system;
    system.Add(static_cast<Zividuz::Engine::GameObject&>(drone));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    // The table holds the system's record too, so the cast picks out the drone's. The value is
    // spoiled after saving, which leaves the live drone intact.
    for (auto& record : table.data)
        if (auto* data = dynamic_cast<SentryDrone::Data*>(record.get()))
            data->bodyPoint.p.X = std::numeric_limits<float>::quiet_NaN();
    Saves::DataInstances back = TestSupport::SaveRoundTrip(table, true, cache);
    back.Provide<Zividuz::Gameplay::Objects::SentryDroneWorld>(&droneWorld);
    // This stands outside the `try`: the refusal is expected from the load itself, and an
    // exception here would fail the test.
    back.InitializeRead(nullptr);
    try {
        back.Load<SentryDroneSystem>(1);
        FAIL() << "a point that is not a number is refused";
    } catch (const std::exception& e) {
        // The error must name the bad field, so that an unrelated exception does not pass for the
        // refusal.
        EXPECT_NE(std::string(e.what()).find("bodyPoint"), std::string::npos) << e.what();
    }
}

} // namespace
