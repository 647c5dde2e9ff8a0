// The records of the goal, the summary board and the elevator through the binary save form:
// their members in order, a half-open goal, a board whose area token is gone, a car at its
// floor, and the members a restore refuses.
#include "GoalWorld.h"
#include "MechanismWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "engine/errors/EngineException.h"
#include "gameplay/OverworldLevelInfoFormatter.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/mechanisms/LevelSummary.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MechanismTesting;
namespace Saves = Zividuz::Saves;
using Objects::Elevator;
using Objects::ElevatorConfig;
using Objects::LevelSummary;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Saves goals, summary boards and elevators into an instance table, passes it through the binary
// form and compares what comes back with the original. FieldNames reads a record's reflected
// members in order, which pins the layout of each record. FlowSaves holds the worlds, the type
// cache and the objects under test. Its RoundTrip hands both worlds to the reader before
// InitializeRead, after which a test loads instance 1. RestoreError does the same load but returns
// the text of the refusal.
template <class T>
std::vector<std::string> FieldNames()
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<T>()->Fields())
        names.emplace_back(field->Name());
    return names;
}

struct FlowSaves : GoalRoom {
    // Built from the base's world, which exists by now because base members are constructed before
    // those of the derived struct.
    MechanismWorld mech{world};
    Saves::DataModelCache cache;
    std::vector<Engine::Owned<Elevator>> cars;
    std::vector<Engine::Owned<LevelSummary>> boards;

    void SetUp() override
    {
        GoalRoom::SetUp();
        Objects::RegisterMechanismSavedTypes();
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        Zividuz::Gameplay::RegisterSaveFormatters();
        // Comes last because the cache takes the list of types as it stands after the three
        // registrations above.
        cache.Initialize(Saves::SavedTypes::Types());
    }
    void TearDown() override
    {
        // Physics is synchronized before any car is destroyed, and cars and boards go before the
        // base tears down the room they were made in.
        world.physics.SynchronizeWithMainThread();
        cars.clear();
        boards.clear();
        GoalRoom::TearDown();
    }
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        // Goals and boards work against the hive and elevators against the mechanism world, so
        // both are provided whatever the table holds.
        read.Provide<Objects::IHivePlaceWorld>(&hive);
        read.Provide<Objects::IMechanismWorld>(&mech);
        read.InitializeRead(nullptr);
        return read;
    }
    // Only engine exceptions become text; others escape and fail the test. The fixed reply when
    // nothing is thrown matches no expected message, so a load that wrongly succeeds is reported
    // as well.
    template <class T>
    static std::string RestoreError(Saves::DataInstances& read)
    {
        try {
            read.Load<T>(1);
        } catch (const Engine::EngineException& e) {
            return e.what();
        }
        return "(no error)";
    }
};

} // namespace

TEST(LevelFlowRecords, TheRecordsHoldTheirMembersInOrderAndTheSaveTableIsFilled)
{
    // ElementsAre compares position by position, so adding, dropping or reordering a member fails
    // here even if the names stay the same.
    EXPECT_THAT(FieldNames<Goal::Data>(), ElementsAre("id", "entrancePreference", "checkpointsToBeActivated",
                                                      "nextLevel", "position", "output", "openProgress"));
    EXPECT_THAT(FieldNames<LevelSummary::Data>(), ElementsAre("info", "position", "name", "areaName"));
    EXPECT_THAT(FieldNames<Elevator::Data>(),
                ElementsAre("floors", "minFloor", "maxFloor", "oldPosition", "position", "basePosition",
                            "currentFloor", "nextFloor", "queuedFloor", "config", "state", "floorProgress"));
    EXPECT_THAT(FieldNames<Objects::GoalSystem::Data>(), ElementsAre("mainOrder", "entities"));
    EXPECT_THAT(FieldNames<Objects::ElevatorSystem::Data>(), ElementsAre("mainOrder", "entities"));
    EXPECT_THAT(FieldNames<Objects::LevelSummarySystem::Data>(), ElementsAre("entities"));
    Objects::RegisterMechanismSavedTypes();
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* mine : {"Goal", "GoalSystem", "LevelSummary", "LevelSummarySystem", "Elevator", "ElevatorSystem"})
            EXPECT_NE(pending, mine);
}

TEST_F(FlowSaves, AHalfOpenGoalComesBackAtItsProgressAndCountsItselfAgain)
{
    Nests(2, 7);
    Goal& goal = Make(7, goalAt, "next_level");
    Loaded();
    Activate(1);
    Activate(1);
    Seconds(1.0);
    // The goal has to be caught partway: one that is still shut or already open could match a
    // restored goal that lost its progress.
    ASSERT_GT(goal.openProgress->current, 0.2f);
    ASSERT_LT(goal.openProgress->current, 0.8f);
    Objects::GoalSystem system;
    system.Add(static_cast<Engine::GameObject&>(goal));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    // Copied now, so the later comparisons do not depend on the original goal, which stays alive.
    const float progress = goal.openProgress->current;

    // The level's goal bookkeeping is not in its record: a restored level starts without it.
    world.level->idMarkers.clear();
    world.level->goalsStates.clear();
    world.level->overworldInfo = {};
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<Objects::GoalSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    Goal& restored = *back->entities[0];
    EXPECT_NE(&restored, &goal);
    EXPECT_EQ(restored.id, 7u);
    EXPECT_EQ(restored.nextLevel, "next_level");
    EXPECT_EQ(restored.entrancePreference, 2u);
    EXPECT_EQ(restored.position, goalAt);
    EXPECT_EQ(restored.openProgress->current, progress);
    EXPECT_EQ(restored.openProgress->target, 1.0f);
    // The markers were cleared before the load, so a count of 1 can only come from the restored
    // goal registering itself.
    EXPECT_EQ(world.level->TotalGoals(), 1u) << "its marker again";
    back->PostLevelLoad();
    EXPECT_EQ(restored.openProgress->current, progress) << "not snapped open";
    EXPECT_EQ(restored.WingCount(), 2);
    EXPECT_EQ(restored.checkpointsToBeActivated, 2);
    EXPECT_EQ(world.level->GoalsOpened(), 1u);
    ASSERT_NE(restored.output, nullptr);
    // The original goal and its node still exist, so a different address shows that the restored
    // goal has a node of its own.
    EXPECT_NE(restored.output, goal.output);
}

TEST_F(FlowSaves, ABoardKeepsItsAreaTextAndAGoneTokenComesBackWithoutAnIndex)
{
    for (const char* area : {"level_gates", "no_such_area_token"}) {
        SCOPED_TRACE(area);
        boards.push_back(Engine::MakeOwned<LevelSummary>());
        LevelSummary& board = *boards.back();
        board.Initialize(hive, Vector2(40, 60), area, "lab");
        // Values other than zero, so that the comparison of info after the load cannot pass on a
        // default record.
        board.info.jarsCount = 3;
        board.info.jarsSolved = 1;
        Saves::DataInstances table(&cache);
        table.Save(&board);
        Saves::DataInstances read = RoundTrip(table);
        LevelSummary* back = read.Load<LevelSummary>(1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->areaName.token, area);
        EXPECT_EQ(back->areaName.index, board.areaName.index);
        EXPECT_EQ(back->name, "lab");
        EXPECT_EQ(back->position, Vector2(40, 60));
        EXPECT_EQ(back->info, board.info);
        // The saved numbers come back unchanged, yet the board is still marked to fetch again at a
        // later update.
        EXPECT_TRUE(back->scheduledInfoUpdate) << "fetched again";
    }
    // The last board made is the one with the unknown token, so -1 is the index of an area that
    // was not found. The check inside the loop has already shown the restored board keeps it.
    EXPECT_EQ(boards.back()->areaName.index, -1);
}

TEST_F(FlowSaves, ACarComesBackAtItsFloorWithItsOwnFloorsAndABadFloorIsRefused)
{
    cars.push_back(Engine::MakeOwned<Elevator>());
    Elevator& car = *cars.back();
    // The car starts on floor 1, the second entry, so its position is 100. Only the Y values are
    // kept as floors, while the first entry as a whole, (300, 200), becomes the base position.
    car.Initialize(mech, 1, ElevatorConfig::RIGHT_CLOSED, {Vector2(300, 200), Vector2(300, 100)});
    Objects::ElevatorSystem system;
    system.Add(static_cast<Engine::GameObject&>(car));
    Saves::DataInstances table(&cache);
    table.Save(&system);
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<Objects::ElevatorSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const Elevator& e = *back->entities[0];
    EXPECT_EQ(e.floors, (std::vector<float>{200, 100}));
    EXPECT_EQ(e.position, 100.0f);
    EXPECT_EQ(e.currentFloor, 1);
    EXPECT_EQ(e.config, ElevatorConfig::RIGHT_CLOSED);
    EXPECT_EQ(e.basePosition, Vector2(300, 200));
    EXPECT_EQ(e.floorProgress->current, 100.0f);
    EXPECT_NE(e.Side(), nullptr);
    ASSERT_NE(e.StateNode(), nullptr);
    EXPECT_EQ(e.StateNode()->Value(), 1.0f);

    cars.push_back(Engine::MakeOwned<Elevator>());
    cars.back()->Initialize(mech, 0, ElevatorConfig::FULLY_OPEN, {Vector2(300, 200)});
    Saves::DataInstances one(&cache);
    one.Save(cars.back().get());
    // The value is changed after Save but before the binary pass, so it reaches the reader like
    // any stored number. The car has one floor, which makes 0 the only valid index and 1 the first
    // one out of range. The cast picks the elevator's record out of the table.
    for (auto& record : one.data)
        if (auto* data = dynamic_cast<Elevator::Data*>(record.get()))
            data->nextFloor = 1;
    Saves::DataInstances bad = RoundTrip(one);
    EXPECT_THAT(RestoreError<Elevator>(bad), HasSubstr("Corrupted save: Zividuz.Gameplay.Objects.Elevator+Data.nextFloor"));
}
