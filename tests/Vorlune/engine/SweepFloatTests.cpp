/*
 * Checks values that move toward a target frame by frame, as a single float or a two-part vector.
 * Linear moves cover speed times time and stop at the target; asymptotic moves cover a share k of
 * the remaining distance, where k is speed times time, at most 1. The InUpdate calls use a fixed
 * step of 1/60 second, the plain calls the engine clock's scaled ticks, and the GameTime overloads
 * the frame passed in. Ticks are 100 nanoseconds, so 10000000 make one second.
 */
#include "ManualEngineTime.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Framework::Vector2;

TEST(SweepFloat, LinearReachesTheTargetExactlyAndStays)
{
    TestSupport::ManualEngineTime clock;
    SweepFloat sweep(clock, 0.0f, 2.0f);
    sweep.target = 1.0f;
    // A call covers 2 / 60 = 1/30, so 29 calls stop just short of 1 and the 30th lands on it.
    for (int i = 0; i < 29; ++i)
        sweep.ProcessLinearInUpdate();
    EXPECT_LT(sweep.current, 1.0f);
    EXPECT_NEAR(sweep.current, 29.0f / 30.0f, 1e-6f);
    sweep.ProcessLinearInUpdate();
    EXPECT_EQ(sweep.current, 1.0f);
    sweep.ProcessLinearInUpdate();
    EXPECT_EQ(sweep.current, 1.0f);

    // Downward, by the scaled frame time: half a second at speed 2 covers 1.
    clock.scaledDeltaTimeTicks = 5000000;
    sweep.target = -3.0f;
    sweep.ProcessLinear();
    EXPECT_EQ(sweep.current, 0.0f);
    clock.scaledDeltaTimeTicks = 0; // a paused frame moves nothing
    sweep.ProcessLinear();
    EXPECT_EQ(sweep.current, 0.0f);

    float value = 5.0f;
    // The step of 10 is far longer than the distance of 1, so the move is cut off at the target;
    // this also covers the downward direction.
    SweepFloat::ComputeLinearSweep(value, 4.0f, 10.0f, 1.0);
    EXPECT_EQ(value, 4.0f);
    sweep.Set(7.0f);
    EXPECT_EQ(sweep.current, 7.0f);
    EXPECT_EQ(sweep.target, 7.0f);
}

TEST(SweepFloat, AsymptoticApproachesGeometrically)
{
    TestSupport::ManualEngineTime clock;
    SweepFloat fast(clock, 0.0f, 120.0f);
    fast.target = 10.0f;
    // Without the cap, k = 120 / 60 = 2 would overshoot to 20.
    fast.ProcessAsymptoticInUpdate(); // k = min(1, 2)
    EXPECT_EQ(fast.current, 10.0f);

    SweepFloat slow(clock, 0.0f, 6.0f);
    slow.target = 10.0f;
    slow.ProcessAsymptoticInUpdate(); // k = 0.1
    EXPECT_FLOAT_EQ(slow.current, 1.0f);
    // The share applies to what is left: 1 + 0.1 * 9 = 1.9.
    slow.ProcessAsymptoticInUpdate();
    EXPECT_FLOAT_EQ(slow.current, 1.9f);
    clock.scaledDeltaTimeTicks = 833333; // 1/12 s: k = 0.5
    // Half of the remaining 8.1 is added: 1.9 + 4.05 = 5.95. The tick count is slightly under 1/12
    // second, hence the tolerance.
    slow.ProcessAsymptotic();
    EXPECT_NEAR(slow.current, 5.95f, 1e-4f);
}

TEST(SweepVector2, LinearStopsExactlyAtTheTarget)
{
    Vector2 current(0, 0);
    SweepVector2::ComputeLinearVector2Sewep(current, Vector2(3, 4), 10.0f, 1.0);
    EXPECT_EQ(current, Vector2(3, 4));
    current = Vector2(0, 0);
    // The distance is 5, so a step of 2.5 goes halfway along the straight line and both parts
    // scale alike.
    SweepVector2::ComputeLinearVector2Sewep(current, Vector2(3, 4), 2.5f, 1.0);
    EXPECT_EQ(current, Vector2(1.5f, 2.0f));

    TestSupport::ManualEngineTime clock;
    SweepVector2 sweep(clock, Vector2(1, 1), 60.0f);
    // At zero distance there is no direction to normalize, so the value has to stay put without a
    // division by zero.
    sweep.ProcessLinearInUpdate(); // at its target: stays
    EXPECT_EQ(sweep.current, Vector2(1, 1));
    sweep.target = Vector2(1, 4);
    // Speed 60 gives 1 unit per call: y goes from 1 to 3 in two calls, reaches 4 in the third and
    // stays there in the fourth.
    sweep.ProcessLinearInUpdate();
    sweep.ProcessLinearInUpdate();
    EXPECT_EQ(sweep.current, Vector2(1, 3));
    sweep.ProcessLinearInUpdate();
    sweep.ProcessLinearInUpdate();
    EXPECT_EQ(sweep.current, Vector2(1, 4));
}

TEST(SweepVector2, IndependentAxesAndAsymptotic)
{
    TestSupport::ManualEngineTime clock;
    SweepVector2 sweep(clock, Vector2(0, 0), 60.0f);
    sweep.target = Vector2(3, -0.5f);
    // The y axis has only 0.5 to go and stops there, while x moves its full unit.
    sweep.ProcessIndepLinearInUpdate(); // 1 per axis: the diagonal step is longer than 1
    EXPECT_EQ(sweep.current, Vector2(1, -0.5f));
    clock.scaledDeltaTimeTicks = 10000000;
    sweep.ProcessIndepLinear(1.5f); // one second at the given speed
    EXPECT_EQ(sweep.current, Vector2(2.5f, -0.5f));
    // Without an argument the sweep's own speed of 60 applies again, far more than the 0.5 left on
    // x.
    sweep.ProcessIndepLinear();
    EXPECT_EQ(sweep.current, Vector2(3, -0.5f));

    sweep.Set(Vector2(0, 0));
    sweep.target = Vector2(10, 20);
    sweep.sweepSpeed = 30.0f;
    sweep.ProcessAsymptoticInUpdate(); // k = 0.5
    EXPECT_EQ(sweep.current, Vector2(5, 10));
    clock.scaledDeltaTimeTicks = 10000000; // k capped at 1
    sweep.ProcessAsymptotic();
    EXPECT_EQ(sweep.current, Vector2(10, 20));
}

TEST(SweepFloat, GameTimeOverloadsUseTheFramesElapsedTime)
{
    TestSupport::ManualEngineTime clock;
    clock.scaledDeltaTimeTicks = 0; // the engine's own frame time must not be used
    Framework::GameTime quarter;
    // A quarter of a second, so speed 2 covers 0.5 in the linear case.
    quarter.ElapsedGameTime = Framework::TimeSpan(2500000);
    SweepFloat linear(clock, 0.0f, 2.0f);
    linear.target = 4.0f;
    linear.ProcessLinear(quarter);
    EXPECT_EQ(linear.current, 0.5f);
    SweepFloat asymptotic(clock, 0.0f, 2.0f);
    asymptotic.target = 4.0f;
    asymptotic.ProcessAsymptotic(quarter); // k = 0.5
    EXPECT_EQ(asymptotic.current, 2.0f);

    SweepVector2 sweep(clock, Vector2(0, 0), 4.0f);
    sweep.target = Vector2(3, 8);
    // Speed 4 for a quarter second gives 1 unit on each axis.
    sweep.ProcessIndepLinear(quarter);
    EXPECT_EQ(sweep.current, Vector2(1, 1));
    sweep.Set(Vector2(0, 0));
    sweep.target = Vector2(3, 4);
    // The same 1 unit now runs along a distance of 5, giving (3/5, 4/5).
    sweep.ProcessLinear(quarter);
    EXPECT_EQ(sweep.current, Vector2(0.6f, 0.8f));
    sweep.ProcessAsymptotic(quarter); // k = 1: at the target
    EXPECT_EQ(sweep.current, Vector2(3, 4));
}
