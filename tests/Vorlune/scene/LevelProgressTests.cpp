/*
 * Checks the bookkeeping a level does without any map loaded: goals, jars, optional items, goal
 * markers, jammer channels, checkpoint counts and the way a level ends. Most tests build a
 * ProgressLevel, which initializes a bare level on the recording TestWorld and disposes it at the
 * end, then call the level directly and read its counters. What the level reports outward is read
 * from the world's list of calls.
 */
#include "LevelTestSupport.h"

#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Vector2;
using ::testing::ElementsAre;
using State = Zividuz::Gameplay::Objects::HiveCheckpointActivationState;

namespace {

// Gives fixed answers, so a test decides alone whether a receiver counts as bypassed and how
// strong its input is.
struct Receiver : LevelJammerReceiver {
    Receiver(bool bypassed, float input) : bypassed(bypassed), input(input) {}
    bool IsBypassed() const override { return bypassed; }
    float FilterInput() const override { return input; }
    bool bypassed;
    float input;
};

// A hive place that does nothing but carry the four fields by which checkpoints are told apart in
// the counting test.
struct Place : LevelHivePlace {
    Place(bool entry, bool overworldEntry, uint32_t goal, State state)
    {
        isEntry = entry;
        isOverworldEntry = overworldEntry;
        unlockedGoalID = goal;
        activationState = state;
    }
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}
};

// The world is declared before the level, so it is destroyed after it; the level keeps using the
// world until it is disposed.
struct ProgressLevel {
    TestWorld world;
    Level level;
    ProgressLevel()
    {
        level.Initialize(world, false);
        level.name = "lab";
    }
    ~ProgressLevel() { level.Dispose(); }
};

} // namespace

TEST(LevelProgress, TrackedStatesRecountBothCounters)
{
    ProgressLevel p;
    Level& level = p.level;
    level.SetGoalState(7, true);
    // Setting the same goal again must not count it twice: one opened of one known.
    level.SetGoalState(7, true);
    EXPECT_EQ(level.GoalsOpened(), 1u);
    EXPECT_EQ(level.TotalGoals(), 1u);
    level.SetGoalState(9, true);
    // Closing goal 7 lowers the opened count but keeps the goal known, so the counters read 1 of
    // 2. Asking for an ID that was never set gives false.
    level.SetGoalState(7, false);
    EXPECT_EQ(level.GoalsOpened(), 1u);
    EXPECT_EQ(level.TotalGoals(), 2u);
    EXPECT_FALSE(level.GetGoalState(7));
    EXPECT_TRUE(level.GetGoalState(9));
    EXPECT_FALSE(level.GetGoalState(1234));

    level.SetJarState(1, true);
    level.SetJarState(2, false);
    level.SetOptionalState(3, false);
    const OverworldLevelInfo info = level.OverworldInfo();
    // The figures are pairs of reached and known: 1 of 2 goals, 1 of 2 jars and 0 of 1 optional
    // items.
    EXPECT_EQ(info, (OverworldLevelInfo{1, 2, 1, 2, 0, 1}));
}

TEST(LevelProgress, GoalMarkersKeepTheirFirstPositionInInsertionOrder)
{
    ProgressLevel p;
    Level& level = p.level;
    Vector2 at(5, 5);
    // A failed lookup also resets the output to zero, so a caller cannot go on with the old (5,
    // 5).
    EXPECT_FALSE(level.GetGoalMarker(0, at));
    EXPECT_EQ(at, Vector2(0, 0));

    level.AddGoalMarker(30, {1, 2});
    level.AddGoalMarker(4, {3, 4});
    // A repeated ID is dropped: marker 30 stays at (1, 2) and the total stays 2.
    level.AddGoalMarker(30, {9, 9});
    EXPECT_EQ(level.TotalGoals(), 2u);
    // ID 0 asks for the first marker added. That is 30 at (1, 2), although 4 is the smaller ID.
    ASSERT_TRUE(level.GetGoalMarker(0, at));
    EXPECT_EQ(at, Vector2(1, 2));
    ASSERT_TRUE(level.GetGoalMarker(30, at));
    EXPECT_EQ(at, Vector2(1, 2));
    at = Vector2(5, 5);
    EXPECT_FALSE(level.GetGoalMarker(77, at));
    EXPECT_EQ(at, Vector2(0, 0));
}

TEST(LevelProgress, JammerReceiversListenOnTheirChannel)
{
    ProgressLevel p;
    Level& level = p.level;
    // Only the first of these should be heard on channel 2: the second is bypassed, and the input
    // of 0.02 is too weak to count.
    Receiver listening(false, 0.5f), bypassed(true, 1), quiet(false, 0.02f), other(false, 1);
    for (Receiver* r : {&listening, &bypassed, &quiet})
        level.AddJammerReceiver(2, r);
    level.AddJammerReceiver(0, &other);
    // Channel numbers outside the range must be accepted here without an exception.
    level.AddJammerReceiver(4, &other);
    level.AddJammerReceiver(-1, &other);

    std::vector<LevelJammerReceiver*> list{&other};
    level.GetJammerReceivers(4, list);
    level.GetJammerReceivers(-1, list);
    EXPECT_THAT(list, ElementsAre(&other));
    // The list still holds a receiver from before, so this shows that a lookup replaces the
    // contents instead of adding to them. Channel 3, which has no receivers, therefore empties it.
    level.GetJammerReceivers(2, list);
    EXPECT_THAT(list, ElementsAre(&listening));
    level.GetJammerReceivers(3, list);
    EXPECT_TRUE(list.empty());
    level.GetJammerReceivers(0, list);
    EXPECT_THAT(list, ElementsAre(&other));
}

TEST(LevelProgress, MatchingCheckpoints)
{
    ProgressLevel p;
    Level& level = p.level;
    Place open(false, false, 0, State::CORRUPTION), forGoal3(false, false, 3, State::SQUEEZING_MONSTER),
        forGoal4(false, false, 4, State::CORRUPTION), waiting(false, false, 0, State::BEFORE_ACTIVATION),
        sweeping(false, false, 3, State::BEFORE_ACTIVATION_SWEEP), entry(true, false, 0, State::CORRUPTION),
        overworldEntry(false, true, 0, State::CORRUPTION);
    for (Place* place : {&open, &forGoal3, &forGoal4, &waiting, &sweeping, &entry, &overworldEntry})
        level.allHivePlaces.push_back(place);
    // Places without a goal (0) and places for goal 3 match: open, forGoal3, waiting and sweeping.
    // The place for goal 4 and both kinds of entry are left out.
    EXPECT_EQ(level.CountMatchingCheckpoints(3, false), 4);
    // The flag drops the places not yet activated, waiting and sweeping, which leaves open and
    // forGoal3.
    EXPECT_EQ(level.CountMatchingCheckpoints(3, true), 2);
    // Asking for goal 0 matches only places without a goal: open and waiting.
    EXPECT_EQ(level.CountMatchingCheckpoints(0, false), 2);
}

TEST(LevelProgress, TheFirstEndingOfALevelIsTheOnlyOne)
{
    ProgressLevel completed;
    completed.level.CompleteWithoutBeating("hub", 3, true);
    // The second ending is ignored as a whole: neither the beaten flag nor the next level changes,
    // and the world hears nothing of it.
    completed.level.Beat("boss", 1, false);
    EXPECT_TRUE(completed.level.IsCompleted);
    EXPECT_FALSE(completed.level.IsBeaten);
    EXPECT_EQ(completed.level.NextLevel, "hub");

    ProgressLevel beaten;
    beaten.level.Beat("boss", 1, false);
    beaten.level.CompleteWithoutBeating("hub", 3, true);
    EXPECT_TRUE(beaten.level.IsBeaten);
    EXPECT_EQ(beaten.level.NextLevel, "boss");

    // Keeps the notes of the two calls that report an ending and drops those the world made during
    // set-up.
    const auto overworld = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("Set", 0) == 0)
                out.push_back(c);
        return out;
    };
    EXPECT_THAT(overworld(completed.world.calls), ElementsAre("SetLastLevel lab 3 transfer"));
    EXPECT_THAT(overworld(beaten.world.calls), ElementsAre("SetCurrentLevelBeaten lab 1 stay"));

    // This level was never initialized, so it has no world to report to and must refuse to end.
    // Dispose still has to cope with it.
    Level loose;
    EXPECT_THROW(loose.Beat("x", 0, false), LevelException);
    loose.Dispose();
}
