/*
 * Runs a VibrationSweep on a hand-set clock and checks which rumble wins, how its envelopes become
 * motor values and when the motors stop. Play picks a rumble at the clock's current time; Update
 * then works out the levels for that time and sends them to the pad. Results are read from the
 * sweep's getters, from a virtual pad's low and high values, or from recorded debug lines. Time
 * moves just when a test sets it, so a step lands exactly on the wanted point of an envelope.
 */
#include "../engine/ManualEngineTime.h"

#include "graphics/IGraphBatches.h"
#include "engine/input/VibrationCurves.h"
#include "engine/input/VibrationSweep.h"

#include "GamePad.h"
#include "InputEventsFixture.h"
#include "alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zividuz::Engine;

namespace {

class Sweep : public InputEventsFixture {
protected:
    void SetUp() override
    {
        InputEventsFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // The input reader's first step completes a fresh sweep, which then takes any rumble.
        sweep.Update();
    }
    void TearDown() override
    {
        InputEventsFixture::TearDown();
        Framework::GamePad::Reset();
    }
    // Moves the clock and updates. Tests that set clock.time alone let Play see a new time without
    // an Update in between.
    void At(double seconds)
    {
        clock.time = seconds;
        sweep.Update();
    }
    // Scales a level from 0 to 1 to the motor's 16-bit range: 0.2 gives 13107 and 1 gives 65535. A
    // level above 1 would not fit the type.
    static uint16_t Motor(float level) { return static_cast<uint16_t>(std::lround(level * 65535.0f)); }

    // Declared before the sweep, whose constructor takes it; members are built in declaration
    // order.
    TestSupport::ManualEngineTime clock;
    VibrationSweep sweep{clock, 0x1234'5678'9abc'def0ull};
};

// Repeats the generator's step so that tests can predict its draws: 1 becomes 270369. Zero maps to
// itself, so a generator at zero would stay there.
uint32_t Xorshift(uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

struct RecordingLines final : IGraphBatches {
    void BeginPixel() override {}
    void EndPixel() override {}
    void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colour) override
    {
        lines.push_back({a, b, colour});
    }
    void DrawText(const Framework::SpriteFont&, std::string_view, Framework::Vector2, Framework::Color) override {}
    struct Line {
        Framework::Vector2 a, b;
        Framework::Color colour;
    };
    std::vector<Line> lines;
};

} // namespace

TEST_F(Sweep, PriorityDecidesWhichRumbleRuns)
{
    // A lower number is more important, so the explosion's 0 replaces the shot's 6 at once and
    // sets a new start time.
    sweep.Play(0, VibrationCurves::shoot, 0, 0, 1);
    EXPECT_EQ(sweep.CurrentPriority(), 6);
    clock.time = 0.05;
    sweep.Play(0, VibrationCurves::explosion, 0, 0, 1);
    EXPECT_EQ(sweep.CurrentPriority(), 0);
    EXPECT_EQ(sweep.StartTime(), 0.05);
    // A shot during the explosion waits for it to end.
    clock.time = 0.1;
    sweep.Play(0, VibrationCurves::shoot, 0, 0, 1);
    EXPECT_EQ(sweep.CurrentPriority(), 0);
    // The explosion began at 0.05 and lasts 0.7 s; the extra 0.01 steps past its end.
    At(0.05 + 0.7 + 0.01);
    EXPECT_TRUE(sweep.IsCompleted());
    sweep.Play(0, VibrationCurves::shoot, 0, 0, 1);
    EXPECT_EQ(sweep.CurrentPriority(), 6);
    EXPECT_EQ(sweep.StartTime(), clock.time);

    // Same priority: a shot restarts a shot, a flame does not overtake a flame.
    clock.time = 1.0;
    sweep.Play(0, VibrationCurves::shoot, 0, 0, 1);
    EXPECT_EQ(sweep.StartTime(), 1.0);
    At(1.3);
    sweep.Play(0, VibrationCurves::flamethrowerShoot, 0, 0, 1);
    EXPECT_EQ(sweep.StartTime(), 1.3);
    clock.time = 1.4;
    // Refused while the first flame runs, so the start stays at 1.3.
    sweep.Play(0, VibrationCurves::flamethrowerShoot, 0, 0, 1);
    EXPECT_EQ(sweep.StartTime(), 1.3);
}

TEST_F(Sweep, EnvelopesRampStepAndStopAtTheMotors)
{
    VirtualPadRumble rumble;
    AttachPad("Rumbler", &rumble);

    // No ramps: 0 until the first mark, 1 until the second, then the motors stop.
    sweep.Play(0, VibrationCurves::test, 0, 0, 1);
    At(0.1);
    EXPECT_EQ(rumble.low, 0);
    At(0.3);
    EXPECT_EQ(rumble.low, 65535);
    EXPECT_EQ(rumble.high, 65535);
    // Finishing also writes zero to both motors, so the pad does not go on rumbling after the
    // envelope ends.
    At(0.6);
    EXPECT_EQ(rumble.low, 0);
    EXPECT_EQ(rumble.high, 0);
    EXPECT_TRUE(sweep.IsCompleted());

    // A first mark of 0 starts at the middle levels at once; left is the low motor.
    clock.time = 2.0;
    sweep.Play(0, VibrationCurves::hurt, 0, 0, 1);
    At(2.0);
    EXPECT_EQ(rumble.high, Motor(0.3f));
    EXPECT_EQ(rumble.low, Motor(0.2f));
    At(2.1); // halfway down the second ramp
    EXPECT_NEAR(rumble.high, Motor(0.15f), 40);

    // Strength 2 doubles the envelope, but a motor never goes past full.
    clock.time = 3.0;
    sweep.Play(0, VibrationCurves::eating, 0, 0, 2);
    // The stored curve keeps the full 2; the limit is applied when the levels are computed.
    EXPECT_EQ(sweep.LowFreqCurve()[0], 2.0f);
    float high = 0, low = 0;
    sweep.ComputeAll(high, low);
    EXPECT_EQ(low, 1.0f);
    EXPECT_EQ(high, 1.0f);
    At(3.0);
    EXPECT_EQ(rumble.low, 65535);
}

TEST_F(Sweep, VariationsDrawTimingBeforeStrengthFromTheSeededGenerator)
{
    const uint32_t first = Xorshift(0x9abc'def0u);
    const uint32_t second = Xorshift(first);
    // Turns a draw into a factor: draw / 2^32 lies in [0, 1), is stretched to [-1, 1) and scaled
    // by the variation, so 0.1 gives factors from 0.9 to 1.1.
    const double h = 1 + (2 * (first / 4294967296.0) - 1) * 0.1;
    const double l = 1 + (2 * (second / 4294967296.0) - 1) * 0.5;
    sweep.Play(0, VibrationCurves::explosion, 0.1f, 0.5f, 1);
    // The marks of both motors share one timing factor, so 0.7 and 0.2 stretch together.
    EXPECT_NEAR(sweep.LowFreqTiming()[1], 0.7 * h, 1e-5);
    EXPECT_NEAR(sweep.HiFreqTiming()[0], 0.2 * h, 1e-5);
    EXPECT_NEAR(sweep.EndTime(), 0.7 * h, 1e-5);
    EXPECT_NEAR(sweep.LowFreqCurve()[0], l, 1e-5);

    // Many draws: timing stays within ±10 %.
    for (int i = 0; i < 200; ++i) {
        clock.time = 10.0 * (i + 1);
        sweep.Play(0, VibrationCurves::explosion, 0.1f, 0, 1);
        EXPECT_GE(sweep.LowFreqTiming()[1], 0.7f * 0.9f - 1e-6f);
        EXPECT_LE(sweep.LowFreqTiming()[1], 0.7f * 1.1f + 1e-6f);
    }

    // A zero seed becomes 1.
    VibrationSweep zero(clock, 0x7'0000'0000ull);
    // The 64-bit seed is not zero, but its low 32 bits are. This update completes the fresh sweep,
    // without which Play would be refused.
    zero.Update();
    zero.Play(0, VibrationCurves::shoot, 0.1f, 0, 1);
    EXPECT_NEAR(zero.HiFreqTiming()[1], 0.2 * (1 + (2 * (Xorshift(1) / 4294967296.0) - 1) * 0.1), 1e-6);
}

TEST_F(Sweep, APadChangeStopsTheOldPadAndNoPadPlaysNothing)
{
    VirtualPadRumble first, second;
    AttachPad("First", &first);
    AttachPad("Second", &second);
    sweep.Play(0, VibrationCurves::eating, 0, 0, 1);
    At(0);
    EXPECT_EQ(first.low, 65535);
    // Changing pads silences the old one inside Play, before any further Update.
    sweep.Play(1, VibrationCurves::eating, 0, 0, 1);
    EXPECT_EQ(first.low, 0);
    EXPECT_EQ(first.high, 0);
    At(0.01);
    EXPECT_EQ(second.low, 65535);

    const int calls = second.calls;
    sweep.Play(-1, VibrationCurves::explosion, 0, 0, 1);
    EXPECT_EQ(sweep.Gamepad(), -1);
    EXPECT_EQ(second.low, 0);
    EXPECT_EQ(sweep.CurrentPriority(), 1); // the explosion never started
    At(5);
    // The one extra call is the stop sent by Play(-1); the update at 5 s reaches no pad.
    EXPECT_EQ(second.calls, calls + 1);
}

TEST_F(Sweep, AFreshSweepCompletesAtItsFirstUpdateAndPlayingAllocatesNothing)
{
    VibrationSweep fresh(clock, 1);
    EXPECT_FALSE(fresh.IsCompleted());
    // Not yet completed: a rumble of lower importance than none waits.
    fresh.Play(0, VibrationCurves::shoot, 0, 0, 1);
    EXPECT_EQ(fresh.CurrentPriority(), -1);
    fresh.Update();
    EXPECT_TRUE(fresh.IsCompleted());

    TestSupport::AllocationCounter counter;
    // Both variations are on, so drawing the random factors is covered by the allocation count
    // too.
    sweep.Play(0, VibrationCurves::dash, 0.1f, 0.1f, 1);
    for (int i = 0; i < 20; ++i)
        At(i / 60.0);
    EXPECT_EQ(counter.Allocations(), 0);
}

TEST_F(Sweep, DebugDrawingPlotsBothEnvelopesAndTheCurrentTime)
{
    clock.time = 1.0;
    sweep.Play(0, VibrationCurves::grab, 0, 0, 1);
    clock.time = 1.1;
    RecordingLines lines;
    sweep.DrawDebug(lines, 1.1);
    ASSERT_EQ(lines.lines.size(), 9u);
    using V = Framework::Vector2;
    // High: (0, 0) → (0.1 s, 0.3) → (0.2 s, 0), x × 128 and y = (1 − level) × 200.
    EXPECT_EQ(lines.lines[0].a, V(0, 200));
    // 0.1 × 128 = 12.8 and (1 − 0.3) × 200 = 140.
    EXPECT_NEAR(lines.lines[0].b.X, 12.8f, 1e-4f);
    EXPECT_NEAR(lines.lines[0].b.Y, 140.0f, 1e-3f);
    EXPECT_EQ(lines.lines[0].colour, Framework::Color::Yellow());
    EXPECT_EQ(lines.lines[2].colour, Framework::Color::Lime());
    // The marker line at x = 0.1 s.
    EXPECT_NEAR(lines.lines[8].a.X, 12.8f, 1e-3f);
    EXPECT_EQ(lines.lines[8].a.Y, 0.0f);
    EXPECT_EQ(lines.lines[8].b.Y, 200.0f);
    EXPECT_EQ(lines.lines[8].colour, Framework::Color::Red());
}

TEST(VibrationCurves, TheTableInOrder)
{
    const auto all = VibrationCurves::All();
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all.front().first, "grab");
    EXPECT_EQ(all.back().first, "test");
    EXPECT_FALSE(VibrationCurves::test.lerp);
    EXPECT_FALSE(VibrationCurves::wiggling.overtakeSamePriority);
    EXPECT_EQ(VibrationCurves::upgrade.lowFreqTiming[1], 2.0f);
    EXPECT_EQ(VibrationCurves::flamethrowerShoot.lowFreqCurve[2], 0.2f);
}
