/*
 * Pins down the tick arithmetic of an animation state, where a second is 10,000,000 ticks and an
 * Update adds 166,666 times the time scale. A test makes a state with a duration in seconds, sets
 * its mode and scale, calls CleanUp to put it at its start, and then steps it with Update. Ticks
 * and cycles are exact integers, while progress is derived from them and can be blended between
 * the previous and the current step. The sign of the scale decides at which end a state starts and
 * in which direction it counts.
 */
#include "AnimationTestSupport.h"

#include <cmath>
#include <limits>

namespace Zividuz::Animation {
namespace {

using Testing::AnimationWorld;
using Testing::CountingState;

using AnimationClock = AnimationWorld;

TEST_F(AnimationClock, ShortDurationsBecomeOneTickAndEndInEveryUpdate)
{
    // 0.00000019 s is 1.9 ticks and is cut to 1; zero and negative durations are raised to 1, so
    // the inverse stays finite. Duration() still gives the seconds as passed in.
    for (double seconds : {0.0, 0.0000001, 0.00000019, -1.0}) {
        SCOPED_TRACE(seconds);
        CountingState& s = State(seconds);
        EXPECT_EQ(s.durationInTicks, 1);
        EXPECT_EQ(s.invDurationInTicks, 1.0);
        EXPECT_EQ(s.Duration(), seconds);
        s.CleanUp();
        for (int i = 1; i <= 3; ++i) {
            s.Update();
            // One step is far longer than one tick, so a repeating state finishes a cycle every
            // time.
            EXPECT_TRUE(s.isNewCycle);
            EXPECT_EQ(s.cycles, i);
        }
        s.repeatMode = AnimationTimeRepeatMode::CLAMP;
        s.CleanUp();
        s.Update();
        EXPECT_EQ(s.cycles, 1);
        EXPECT_EQ(s.GetProgress(), 1.0f);
    }
}

TEST_F(AnimationClock, AClampedHalfSecondEndsOnThe31stUpdateAndStaysThere)
{
    CountingState& s = State(0.5);
    s.repeatMode = AnimationTimeRepeatMode::CLAMP;
    s.CleanUp();
    for (int i = 0; i < 30; ++i)
        s.Update();
    // 30 * 166,666 = 4,999,980, which is 20 ticks short of the end. The next step would reach
    // 5,166,646 and is held at 5,000,000.
    EXPECT_EQ(s.ticks, 4'999'980);
    EXPECT_EQ(s.cycles, 0);
    EXPECT_FALSE(s.FinishedOneCycle());
    EXPECT_LT(s.GetProgress(), 1.0f);
    s.Update();
    EXPECT_EQ(s.ticks, 5'000'000);
    EXPECT_EQ(s.cycles, 1);
    EXPECT_EQ(s.GetProgress(), 1.0f);
    EXPECT_TRUE(s.FinishedOneCycle());
    for (int i = 0; i < 5; ++i)
        s.Update();
    EXPECT_EQ(s.cycles, 1);
    EXPECT_EQ(s.ticks, 5'000'000);
    EXPECT_EQ(s.GetProgress(), 1.0f);
    // Blends the previous and the current progress; both are 1 once the state has rested at its
    // end.
    EXPECT_EQ(s.GetProgress(0.5f), 1.0f);

    // Backward, it ends at its start with cycles −1.
    s.timeScale = -1.0;
    // With a negative scale CleanUp starts at progress 1 and ticks then run from 0 down to
    // −5,000,000.
    s.CleanUp();
    EXPECT_EQ(s.GetProgress(), 1.0f);
    for (int i = 0; i < 31; ++i)
        s.Update();
    EXPECT_EQ(s.cycles, -1);
    EXPECT_EQ(s.ticks, -5'000'000);
    EXPECT_EQ(s.GetProgress(), 0.0f);
}

TEST_F(AnimationClock, TimeScaleZeroStartsAtOneAndShowsZeroAfterItsFirstUpdate)
{
    CountingState& s = State(1.0);
    s.timeScale = 0.0;
    s.CleanUp();
    // A start at scale zero is treated like a backward one, at progress 1. The update then works
    // progress out from ticks, which are still 0.
    EXPECT_EQ(s.GetProgress(), 1.0f);
    s.Update();
    EXPECT_EQ(s.GetProgress(), 0.0f);
    EXPECT_EQ(s.GetProgress(0.5f), 0.5f); // halfway between the two
    EXPECT_EQ(s.ticks, 0);
}

TEST_F(AnimationClock, TurningBackwardMidCycleKeepsTheVisualPosition)
{
    CountingState& s = State(1.0);
    s.CleanUp();
    for (int i = 0; i < 30; ++i)
        s.Update();
    EXPECT_EQ(s.ticks, 4'999'980);
    s.timeScale = -0.5;
    s.Update();
    // 4,999,980 − 83,333 = 4,916,647, moved one cycle to the negative side.
    EXPECT_EQ(s.ticks, 4'916'647 - 10'000'000);
    // The cycle number marks the negative side, not a finished cycle, so isNewCycle stays false
    // below. Progress there is 1 + ticks / duration: 1 − 0.5083353 = 0.4916647.
    EXPECT_EQ(s.cycles, -1);
    EXPECT_NEAR(s.GetProgress(), 0.4916647, 1e-6);
    EXPECT_FALSE(s.isNewCycle);
    s.Update();
    EXPECT_NEAR(s.GetProgress(), 0.4833314, 1e-6);

    // And forward again.
    s.timeScale = 1.0;
    s.Update();
    // Turning forward adds the 10,000,000 back: −5,166,686 becomes 4,833,314, and then the full
    // step is added.
    EXPECT_EQ(s.ticks, 4'833'314 + 166'666);
    EXPECT_EQ(s.cycles, 0);
    EXPECT_NEAR(s.GetProgress(), 0.499998, 1e-6);
}

TEST_F(AnimationClock, RepeatWrapsOneCyclePerStepSoALongStepPinsTheProgress)
{
    CountingState& s = State(0.05); // 500,000 ticks: three steps and a bit
    s.CleanUp();
    s.Update();
    s.Update();
    // Two steps make 333,332 ticks and three make 499,998, just 2 short of the cycle.
    EXPECT_FALSE(s.isNewCycle);
    s.Update();
    EXPECT_FALSE(s.isNewCycle);
    s.Update(); // 666,664 → 166,664
    EXPECT_TRUE(s.isNewCycle);
    EXPECT_TRUE(s.FinishedOneCycle());
    EXPECT_EQ(s.cycles, 1);
    EXPECT_EQ(s.ticks, 166'664);
    // The previous position is moved back by one cycle too, so blending runs from −0.000004 up to
    // 0.333328 and not backwards from nearly 1.
    EXPECT_NEAR(s.previousFrameBasedPeriodTime, 0.999996 - 1.0, 1e-9);
    s.Update();
    EXPECT_FALSE(s.isNewCycle);

    CountingState& fast = State(0.01); // 100,000 ticks, stepped by 1,666,660
    fast.timeScale = 10.0;
    fast.CleanUp();
    for (int i = 1; i <= 3; ++i) {
        fast.Update();
        // A step covers more than sixteen cycles, but one is taken off per update. The first
        // leaves 1,566,660 ticks, still beyond the duration, so progress is capped at 1.
        EXPECT_EQ(fast.cycles, i);
        EXPECT_EQ(fast.GetProgress(), 1.0f);
    }
    EXPECT_EQ(fast.ticks, 3 * 1'666'660 - 300'000);
}

TEST_F(AnimationClock, NonFiniteTimeScalesStayDefined)
{
    // Converting such a step to an integer is undefined in C++, also for 1e300, which is finite
    // but far beyond int64.
    for (double scale : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(scale);
        for (auto mode : {AnimationTimeRepeatMode::REPEAT, AnimationTimeRepeatMode::CLAMP}) {
            CountingState& s = State(1.0);
            s.repeatMode = mode;
            s.timeScale = scale;
            s.CleanUp();
            for (int i = 0; i < 4; ++i)
                s.Update();
            // Fails for NaN as well, since every ordered comparison with NaN is false.
            EXPECT_GE(s.GetProgress(), 0.0f);
            EXPECT_LE(s.GetProgress(), 1.0f);
        }
    }
    CountingState& s = State(1.0);
    s.timeScale = std::numeric_limits<double>::quiet_NaN();
    s.CleanUp();
    // NaN acts like a scale of zero: start at 1, then no ticks added.
    EXPECT_EQ(s.GetProgress(), 1.0f);
    s.Update();
    EXPECT_EQ(s.ticks, 0);
}

TEST_F(AnimationClock, SetTimeQuantizesAndClampsAndCopyTimeUsesTheMagnitude)
{
    CountingState& s = State(0.5);
    s.SetTime(0.25);
    EXPECT_EQ(s.frameBasedPeriodTime, 0.25);
    EXPECT_EQ(s.previousFrameBasedPeriodTime, 0.25);
    // The value is stored as given and multiplied by the duration's 5,000,000 ticks, so 0.25 is a
    // quarter of the cycle.
    EXPECT_EQ(s.ticks, 1'250'000);

    s.SetQuantization(4);
    EXPECT_EQ(s.timeOffsetSyncQuantization, 4);
    EXPECT_EQ(s.invTimeOffsetSyncQuantization, 0.25f);
    // With a quantization of 4, 0.3 * 4 = 1.2 is rounded up to 2, giving 0.5. The previous time
    // and the ticks take the rounded value, while the current one keeps 0.3.
    s.SetTime(0.3); // up to 0.5
    EXPECT_EQ(s.frameBasedPeriodTime, 0.3);
    EXPECT_EQ(s.previousFrameBasedPeriodTime, 0.5);
    EXPECT_EQ(s.ticks, 2'500'000);
    s.SetTime(0.9); // 1.0, clamped to the duration 0.5
    EXPECT_EQ(s.previousFrameBasedPeriodTime, 0.5);
    // Rounding goes towards positive infinity: −0.9 * 4 = −3.6 becomes −3, hence −0.75.
    s.SetTime(-0.9); // −0.75, clamped to −0.5
    EXPECT_EQ(s.previousFrameBasedPeriodTime, -0.5);
    EXPECT_EQ(s.ticks, -2'500'000);

    // SetProgress scales by the duration in seconds first.
    CountingState& p = State(0.5);
    p.SetProgress(0.5);
    EXPECT_FLOAT_EQ(p.GetProgress(), 0.25f);

    CountingState& other = State(1.0);
    other.ticks = -2'500'000;
    CountingState& copy = State(2.0);
    copy.CopyTime(other);
    // 2,500,000 of the other's 10,000,000 ticks is a quarter of its cycle; a quarter of this
    // state's 20,000,000 is 5,000,000.
    EXPECT_DOUBLE_EQ(copy.frameBasedPeriodTime, 0.25);
    EXPECT_EQ(copy.ticks, 5'000'000);
    // The most negative int64 has no positive counterpart, so negating it as an integer would
    // overflow.
    other.ticks = std::numeric_limits<int64_t>::min();
    copy.CopyTime(other); // no overflow in the magnitude
    EXPECT_GT(copy.ticks, 0);
}

TEST_F(AnimationClock, EventsFireInTheirWindowsInInsertionOrder)
{
    std::vector<std::string> fired;
    // The name is copied into the handler, while the list is shared by reference.
    auto record = [&fired](const char* name) { return [&fired, name](AnimationState&) { fired.push_back(name); }; };

    CountingState& s = State(0.1); // 1,000,000 ticks, six steps a cycle
    s.eventTimeline = std::make_unique<AnimationEventTimeline>();
    s.eventTimeline->AddEventAt(0.0, record("start"));
    s.eventTimeline->AddEventAt(0.5, record("half"));
    // Same time as the entry before it, so the order of firing shows that ties keep the order of
    // insertion.
    s.eventTimeline->AddEventAt(0.5, record("half again"));
    s.eventTimeline->AddEventAt(0.99, record("end"));
    EXPECT_EQ(s.eventTimeline->entriesCount, 4);
    s.CleanUp();
    // Progress 0.166666, 0.333332, 0.499998, 0.666664, 0.83333, 0.999996, then the wrap.
    for (int i = 0; i < 3; ++i)
        s.Update();
    // Forward, an event fires when a <= e < b. After three steps progress is 0.499998, so 0.5 has
    // to wait for the fourth.
    EXPECT_EQ(fired, (std::vector<std::string>{"start"})); // 0 <= 0 < 0.166666
    fired.clear();
    s.Update();
    EXPECT_EQ(fired, (std::vector<std::string>{"half", "half again"}));
    fired.clear();
    s.Update();
    s.Update();
    EXPECT_EQ(fired, (std::vector<std::string>{"end"}));
    fired.clear();
    // The window runs from −0.000004 to 0.166662, because the previous position is shifted by the
    // wrap; it contains 0 but not 0.99.
    s.Update(); // wraps: only the start of the new cycle
    EXPECT_TRUE(s.isNewCycle);
    EXPECT_EQ(fired, (std::vector<std::string>{"start"}));

    // Backward: fires when b < e <= a.
    fired.clear();
    s.timeScale = -1.0;
    s.CleanUp(); // progress 1
    s.Update(); // 0.833334: passes 0.99
    s.Update();
    s.Update();
    // Three backward steps end at 0.500002, still above 0.5, so the pair comes with the fourth.
    EXPECT_EQ(fired, (std::vector<std::string>{"end"}));
    s.Update(); // 0.500002 to 0.333336: passes 0.5
    EXPECT_EQ(fired, (std::vector<std::string>{"end", "half", "half again"}));
}

TEST_F(AnimationClock, AClampedStateNeverFiresAnEventAtItsEnd)
{
    int fired = 0;
    CountingState& s = State(0.05);
    s.repeatMode = AnimationTimeRepeatMode::CLAMP;
    s.eventTimeline = std::make_unique<AnimationEventTimeline>();
    // The window leaves out its upper end, and progress stops at 1.0, so no window reaches past
    // this event. Later windows go from 1 to 1 and are empty.
    s.eventTimeline->AddEventAt(1.0, [&fired](AnimationState&) { ++fired; });
    s.CleanUp();
    for (int i = 0; i < 10; ++i)
        s.Update();
    EXPECT_EQ(s.cycles, 1);
    EXPECT_EQ(fired, 0);
}

TEST_F(AnimationClock, ResetTimeFollowsTheDirectionAndTheEngineClock)
{
    CountingState& s = State(1.0);
    // The value before a first reset; ResetTime replaces it with the engine clock's time.
    EXPECT_EQ(s.startTime, -922'337'203'685.4775);
    clock.time = 12.5;
    // Set to values a fresh state does not have, so that the reset of each field shows.
    s.cycles = 3;
    s.ticks = 7;
    s.isNewCycle = true;
    s.ResetTime();
    EXPECT_EQ(s.startTime, 12.5);
    EXPECT_EQ(s.cycles, 0);
    EXPECT_EQ(s.ticks, 0);
    EXPECT_FALSE(s.isNewCycle);
    EXPECT_EQ(s.frameBasedPeriodTime, 0.0);
    s.timeScale = -2.0;
    s.ResetTime();
    // The sign of the scale counts here, not its size. Both fields get the start value, so
    // blending before the first update gives 1 as well.
    EXPECT_EQ(s.frameBasedPeriodTime, 1.0);
    EXPECT_EQ(s.previousFrameBasedPeriodTime, 1.0);
}

} // namespace
} // namespace Zividuz::Animation
