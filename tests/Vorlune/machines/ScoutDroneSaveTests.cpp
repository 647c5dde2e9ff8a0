// The scout drone's records through the binary save form: a deployed drone saved far from
// where it was placed comes back deployed where it was, with its fuse and its mind's charge; an undeployed one stays down; what a restore refuses.
#include "ScoutDroneWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "scene/paths/PathFollower.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace MachineTesting;
namespace Saves = Zividuz::Saves;
using Zividuz::Gameplay::Objects::ScoutDroneSystem;

// Lists the reflected field names of a record in the order that reflection gives them, so that a
// test can compare names and order together.
template <class T>
std::vector<std::string> Fields()
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<T>()->Fields())
        names.emplace_back(field->Name());
    return names;
}

// Fixture for the round trips. The types are registered before the cache is initialized because
// the cache is built from the registered list; in the other order it would be built without the
// drone's records.
struct ScoutDroneSaves : ScoutRig {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        ScoutRig::SetUp();
        Zividuz::Gameplay::Objects::RegisterScoutDroneSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        // The machine world is provided before InitializeRead, so it is available by the time the
        // records are turned back into objects.
        read.Provide<IMachineWorld>(&world);
        read.InitializeRead(nullptr);
        return read;
    }
};

TEST(ScoutDroneRecords, TheRecordsHoldTheirMembersInOrderAndLeaveThePendingList)
{
    using ::testing::ElementsAre;
    // ElementsAre compares count and order too, so adding, removing, renaming or moving a record
    // member fails here.
    EXPECT_THAT(Fields<ScoutDrone::Data>(),
                ElementsAre("isDeployed", "isBombFuseActive", "aiController", "leftPoint", "centerPoint", "rightPoint"));
    EXPECT_THAT(Fields<ScoutDroneController::Data>(),
                ElementsAre("followedObject", "attackDirection", "lastPosition", "heuristicMultiplier",
                            "offensiveAction", "isAlarmed"));
    EXPECT_THAT(Fields<ScoutDroneSystem::Data>(), ElementsAre("mainOrder", "entities"));
    // This test runs without the fixture, so it has to register the types itself before looking at
    // the pending list.
    Zividuz::Gameplay::Objects::RegisterScoutDroneSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* name : {"ScoutDrone", "ScoutDroneSystem", "ScoutDroneController"})
            EXPECT_NE(pending, name);
}

TEST_F(ScoutDroneSaves, ADeployedDroneComesBackWhereItWasWithItsFuseAndItsMind)
{
    ScoutDrone& drone = world.MakeDrone({100, 120});
    ScoutDrone& idle = world.MakeDrone({60, 60}, false);
    HandController hand;
    hand.offensiveAction = true;
    drone.get__HasBrain_Brain()->SetController(&hand);
    // About 85 px from where it was placed. The three steps that follow may move it a little, yet
    // it stays more than 50 px away, so a restore to the original spot could not pass.
    drone.TeleportTo({180, 150});
    world.StepDrones(3);
    ASSERT_TRUE(drone.IsBombFuseActive());
    ScoutDroneController& before = *drone.Controller();
    // The hand controller steers the brain here, so the drone's own mind is given its charge
    // directly.
    before.offensiveAction = before.isAlarmed = true;
    const Vector2 saved = drone.CenterPoint()->Position();
    ASSERT_GT(Vector2::Distance(saved, {100, 120}), 50.0f);
    ScoutDroneSystem system;
    system.Add(static_cast<Zividuz::Engine::GameObject&>(drone));
    system.Add(static_cast<Zividuz::Engine::GameObject&>(idle));
    Saves::DataInstances table(&cache);
    // The system is the first object saved and gets id 1, the id used to load it below.
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<ScoutDroneSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 2u);
    ScoutDrone& again = *back->entities[0];
    EXPECT_TRUE(again.get_IsDeployed());
    EXPECT_TRUE(again.IsBombFuseActive());
    EXPECT_EQ(again.CenterPoint()->Position(), saved) << "not where it was placed";
    EXPECT_TRUE(again.CenterBody()->IsActive());
    ScoutDroneController& mind = *again.Controller();
    EXPECT_TRUE(mind.offensiveAction && mind.isAlarmed);
    EXPECT_EQ(mind.LastPosition(), before.LastPosition());
    EXPECT_EQ(mind.HeuristicMultiplier(), 1.5f);
    // The record has no field for the path follower or the controllee. Both must be set up again
    // on loading, and the controllee must be the new drone rather than the one that was saved.
    ASSERT_NE(mind.Follower(), nullptr);
    EXPECT_EQ(mind.Follower()->pathCrawlerSpeed, 120.0f);
    EXPECT_EQ(mind.controllee, &again);
    EXPECT_FALSE(back->entities[1]->get_IsDeployed());
    EXPECT_FALSE(back->entities[1]->CenterBody()->IsActive());
    // These drones came from the save and not from MakeDrone, so the test disposes of them itself
    // while the world is still alive.
    for (ScoutDrone* d : back->entities)
        d->Dispose();
}

} // namespace
