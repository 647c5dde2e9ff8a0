/*
 * Feeds the fixed-step clock frames of chosen tick lengths and checks how many steps run, what
 * time is kept for later frames, and how scaling, skipped frames and the blend factor behave. The
 * helper makes the calls in the order the clock needs: scale, advance, pay, then cap. A step is a
 * sixtieth of a second, paid for as 166,666 whole ticks of 100 ns.
 */
#include "engine/time/FixedStepClock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Zividuz::Engine;

namespace {

// One frame as the host runs it; returns the steps that ran.
int64_t Frame(FixedStepClock& clock, int64_t elapsedTicks)
{
    clock.ScaleFrame(elapsedTicks);
    const int64_t steps = clock.AdvanceTime();
    // Nothing is paid here, so time short of a step stays in the clock and counts towards the next
    // frame.
    if (steps <= 0)
        return 0;
    // The uncapped count is paid and the cap applied afterwards: a frame due six steps pays for
    // six and runs two, so the surplus is not carried over.
    clock.PaySteps(steps);
    return FixedStepClock::StepsToRun(steps);
}

std::vector<int64_t> Frames(FixedStepClock& clock, int64_t elapsedTicks, int count)
{
    std::vector<int64_t> ran;
    for (int i = 0; i < count; ++i)
        ran.push_back(Frame(clock, elapsedTicks));
    return ran;
}

} // namespace

TEST(FixedStepClock, FramesOfOneStepRunOneStepEachAfterTheFirst)
{
    FixedStepClock clock;
    EXPECT_EQ(Frames(clock, 166'666, 1), std::vector<int64_t>{0}); // 166,666 × 60 < 10,000,000
    // The clock now holds 333,332 ticks; times 60 that is 19,999,920, one whole step, and paying
    // it leaves 166,666 for the next frame.
    EXPECT_EQ(Frames(clock, 166'666, 1), std::vector<int64_t>{1});
    EXPECT_EQ(clock.frameTime, 166'666);
    EXPECT_EQ(Frames(clock, 166'666, 5), std::vector<int64_t>(5, 1));
    EXPECT_EQ(clock.timeTicks, 7 * 166'666);
    EXPECT_DOUBLE_EQ(clock.time, 7 * 166'666 * 1e-7);
}

TEST(FixedStepClock, LongFrameRunsTwoStepsAndDropsTheRest)
{
    FixedStepClock clock;
    clock.ScaleFrame(1'000'000); // 0.1 s
    const int64_t steps = clock.AdvanceTime();
    EXPECT_EQ(steps, 6);
    clock.PaySteps(steps);
    EXPECT_EQ(FixedStepClock::StepsToRun(steps), 2);
    EXPECT_EQ(clock.frameTime, 1'000'000 - 6 * 166'666);
}

TEST(FixedStepClock, TimeScaleHalvesTheFrame)
{
    FixedStepClock clock;
    clock.timeScale = 0.5;
    EXPECT_EQ(Frames(clock, 333'333, 4), (std::vector<int64_t>{0, 1, 1, 1})); // scaled to 166,666
    EXPECT_EQ(clock.scaledDeltaTimeTicks, 166'666);
}

TEST(FixedStepClock, LowFPSFramesAddNoTimeAndRunNoSteps)
{
    FixedStepClock clock;
    Frames(clock, 166'666, 2);
    clock.lowFPSFrames = 2;
    EXPECT_EQ(Frames(clock, 1'000'000, 2), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(clock.timeTicks, 2 * 166'666);
    EXPECT_EQ(clock.lowFPSFrames, 0);
    // The skipped frames left the 166,666 ticks held before them untouched, so one ordinary frame
    // is enough for a step.
    EXPECT_EQ(Frames(clock, 166'666, 1), std::vector<int64_t>{1});
}

TEST(FixedStepClock, LerpIsTheShareOfTheNextStepClamped)
{
    FixedStepClock clock;
    const std::pair<int64_t, float> cases[] = {{0, 0.f}, {83'333, 0.5f}, {166'666, 1.f}, {400'000, 1.f}, {-5, 0.f}};
    for (const auto& [frameTime, lerp] : cases) {
        clock.frameTime = frameTime;
        EXPECT_NEAR(clock.Lerp(), lerp, 1e-5f) << frameTime;
    }
}

TEST(FixedStepClock, FramesOfTheTimeToTheNextStepRunExactlyOneStepEach)
{
    FixedStepClock clock;
    // 166,666 × 60 = 9,999,960 falls short of 10,000,000, so an empty clock needs one tick more.
    // Paying 166,666 then leaves 1, and the next frame has to bring 166,666.
    EXPECT_EQ(clock.TicksToNextStep(), 166'667);
    for (int i = 0; i < 100'000; ++i)
        ASSERT_EQ(Frame(clock, clock.TicksToNextStep()), 1) << "frame " << i;
    // The accumulated time never runs ahead of the steps.
    EXPECT_LE(clock.frameTime, 1);
    // A frame the clock skips (a hiccup) runs none, and the next one step again.
    clock.lowFPSFrames = 1;
    EXPECT_EQ(Frame(clock, clock.TicksToNextStep()), 0);
    EXPECT_EQ(Frame(clock, clock.TicksToNextStep()), 1);
}
