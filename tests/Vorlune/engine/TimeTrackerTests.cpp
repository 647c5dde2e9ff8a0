/*
 * Checks a period timer, a state holder and a PID controller. The timer's answers follow from its
 * start time, its period and the current clock, so the cases set the clock by hand; Set starts at
 * the present time, while SetProgress and Finish place the start in the past. The state holder
 * counts Update calls since the last change, notes when that change came and tells its
 * subscribers. The controller takes no clock: its sum and its difference run per call.
 */
#include "ManualEngineTime.h"
#include "engine/time/PIDController.h"
#include "engine/time/StateTracker.h"
#include "engine/time/TimeTracker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Zividuz::Engine;

TEST(TimeTracker, ANewTrackerAndAZeroPeriodCountAsFinished)
{
    TestSupport::ManualEngineTime clock;
    clock.time = 100.0;
    TimeTracker fresh(clock, 5.0f);
    EXPECT_TRUE(fresh.IsFinished());
    EXPECT_EQ(fresh.Progress(), 1.0f);
    TimeTracker zero(clock, 0.0f);
    // Zero elapsed over a zero period would be 0 / 0, so the progress has to be a plain 1.
    zero.Set();
    EXPECT_TRUE(zero.IsFinished());
    EXPECT_EQ(zero.Progress(), 1.0f);
    fresh.Set();
    // Reset returns to the finished state of a new tracker, although Set has just started the
    // period.
    fresh.Reset();
    EXPECT_TRUE(fresh.IsFinished());
}

TEST(TimeTracker, ProgressOverThePeriod)
{
    TestSupport::ManualEngineTime clock;
    clock.time = 10.0;
    TimeTracker tracker(clock, 2.0f);
    tracker.Set();
    EXPECT_FALSE(tracker.IsFinished());
    EXPECT_EQ(tracker.StartTime(), 10.0);
    clock.time = 10.5;
    EXPECT_EQ(tracker.Progress(), 0.25f);
    EXPECT_EQ(tracker.ProgressSeconds(), 0.5f);
    EXPECT_EQ(tracker.TimeDifference(), 0.5);
    // The same 0.5 seconds measured against a length of 1 instead of the period of 2.
    EXPECT_EQ(tracker.GetCustomProgress(1.0f), 0.5f);
    // Exactly at start plus period, 10 + 2, the tracker already counts as finished.
    clock.time = 12.0;
    EXPECT_TRUE(tracker.IsFinished());
    clock.time = 15.0;
    EXPECT_EQ(tracker.Progress(), 1.0f);
    EXPECT_EQ(tracker.ProgressSeconds(), 2.0f);
    clock.time = 9.0; // before the start
    EXPECT_EQ(tracker.Progress(), 0.0f);
    EXPECT_EQ(tracker.ProgressSeconds(), 0.0f);

    clock.time = 20.0;
    // A quarter of 4 seconds counts as passed, so the start is 20 - 1 = 19.
    tracker.SetProgress(4.0f, 0.25f);
    EXPECT_EQ(tracker.Period(), 4.0f);
    EXPECT_EQ(tracker.StartTime(), 19.0);
    // The second value is the seconds already elapsed, not a start time: 6 of 8 gives 0.75.
    tracker.RestoreState(8.0f, 6.0);
    EXPECT_EQ(tracker.Progress(), 0.75f);
    tracker.Set(1.0f);
    EXPECT_EQ(tracker.StartTime(), 20.0);
    EXPECT_EQ(tracker.Period(), 1.0f);
}

TEST(TimeTracker, FinishMakesItFinishedFromNowOn)
{
    TestSupport::ManualEngineTime clock;
    clock.time = 50.0;
    TimeTracker tracker(clock, 1.0f);
    tracker.Set();
    clock.time = 50.25;
    // The start moves back one full period from now: 50.25 - 1 = 49.25.
    tracker.Finish();
    EXPECT_TRUE(tracker.IsFinished());
    EXPECT_EQ(tracker.Progress(), 1.0f);
    EXPECT_EQ(tracker.StartTime(), 49.25);

    tracker.Set();
    // The start becomes 50.25 - 0.5 = 49.75, only half of the period ago, so the tracker is still
    // running.
    tracker.Finish(0.5f); // finished for half a second; the period stays 1
    EXPECT_EQ(tracker.StartTime(), 49.75);
    EXPECT_EQ(tracker.Period(), 1.0f);
    EXPECT_FALSE(tracker.IsFinished());
    tracker.Finish(3.0f); // never moves the start later
    EXPECT_EQ(tracker.StartTime(), 47.25);
}

TEST(StateTracker, ChangesAreCountedTimedAndReported)
{
    TestSupport::ManualEngineTime clock;
    clock.time = 3.0;
    StateTracker<int> tracker(clock, 1);
    EXPECT_EQ(tracker.CurrentState, 1);
    EXPECT_EQ(tracker.StateTime(), 3.0);
    std::vector<std::pair<int, int>> changes;
    const auto token = tracker.OnStateChange.Subscribe([&](int from, int to) { changes.emplace_back(from, to); });

    tracker.Update();
    tracker.Update();
    clock.time = 4.0;
    tracker.SetState(1); // the same state: nothing happens
    EXPECT_EQ(tracker.StateFrames(), 2);
    EXPECT_TRUE(changes.empty());
    // The second argument forces the change: subscribers are told 1 to 1, and frame count and time
    // start again.
    tracker.SetState(1, true);
    EXPECT_EQ(tracker.StateFrames(), 0);
    EXPECT_EQ(tracker.StateTime(), 4.0);
    tracker.SetState(2);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));

    tracker.CurrentState = 5; // a direct write skips the callbacks
    tracker.OnStateChange.Unsubscribe(token);
    // The change from 5 to 6 takes effect, but the removed subscriber no longer hears of it, so
    // the list stays at two.
    tracker.SetState(6);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(tracker.CurrentState, 6);
}

TEST(PIDController, GainsPerCall)
{
    const float errors[] = {2.0f, -1.0f, 4.0f};
    PIDController p(1, 0, 0), i(0, 1, 0), d(0, 0, 1), all(0.5f, 0.25f, 2.0f);
    // The integral is a running sum: 2, then 2 - 1 = 1, then 1 + 4 = 5.
    const float expectedI[] = {2.0f, 1.0f, 5.0f};
    // The derivative is the change since the last error, with 0 before the first: 2 - 0, -1 - 2, 4
    // - (-1).
    const float expectedD[] = {2.0f, -3.0f, 5.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.Update(errors[k]), errors[k]);
        EXPECT_EQ(i.Update(errors[k]), expectedI[k]);
        EXPECT_EQ(d.Update(errors[k]), expectedD[k]);
    }
    EXPECT_EQ(all.Update(2.0f), 2.0f * 2.0f + 2.0f * 0.25f + 0.5f * 2.0f);
    // Sum and previous error must both be cleared; otherwise the next integral part would use 2 -
    // 4 and the derivative -4 - 2.
    all.Reset();
    EXPECT_EQ(all.Update(-4.0f), -4.0f * 2.0f - 4.0f * 0.25f - 0.5f * 4.0f);
}
