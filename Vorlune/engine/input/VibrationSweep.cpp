/*
 * Runs one rumble envelope on one gamepad. Play decides by priority whether a request may start,
 * then stores a scaled copy of the levels and marks with start and end times. Update samples that
 * copy at the engine's time and drives the motors; after the end it stops them and marks the sweep
 * completed. A fresh sweep has priority -1 and is not completed, so a request of priority 0 or
 * more starts only after a first Update.
 */
#include "engine/input/VibrationSweep.h"

#include "graphics/IGraphBatches.h"
#include "engine/input/VibrationSetting.h"
#include "engine/time/IEngineTime.h"

#include "GamePad.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

namespace {
constexpr float minimumSpan = 0.001f;

// The first reciprocal ramps from the start to the first mark, the second across the gap.
std::array<float, 2> Reciprocals(const std::array<float, 2>& marks)
{
    // Spans under 0.001 get 1 instead of a huge or infinite factor. Marks {0, 0.2} give {1, 5};
    // the 1 goes unused, since no time from 0 on lies before a mark of 0.
    const float gap = marks[1] - marks[0];
    return {std::fabs(marks[0]) < minimumSpan ? 1.0f : 1.0f / marks[0],
            std::fabs(gap) < minimumSpan ? 1.0f : 1.0f / gap};
}

constexpr float pixelsPerSecond = 128.0f;
constexpr float plotHeight = 200.0f;

Framework::Vector2 Plot(float seconds, float level)
{
    return {seconds * pixelsPerSecond, (1.0f - level) * plotHeight};
}

void PlotCurve(IGraphBatches& batches, const std::array<float, 3>& levels, const std::array<float, 2>& marks,
               Framework::Color colour)
{
    batches.PutLine(Plot(0.0f, levels[0]), Plot(marks[0], levels[1]), colour);
    batches.PutLine(Plot(marks[0], levels[1]), Plot(marks[1], levels[2]), colour);
}

void Cross(IGraphBatches& batches, Framework::Vector2 p, Framework::Color colour)
{
    constexpr float size = 4.0f;
    batches.PutLine({p.X - size, p.Y - size}, {p.X + size, p.Y + size}, colour);
    batches.PutLine({p.X - size, p.Y + size}, {p.X + size, p.Y - size}, colour);
}
} // namespace

VibrationSweep::VibrationSweep(const IEngineTime& engine, uint64_t tickCount)
    : engine(engine), random(static_cast<uint32_t>(tickCount))
{
    // Zero would stay zero through every shift and XOR in Next, so each draw would be 0.
    if (random == 0)
        random = 1;
}

float VibrationSweep::Next()
{
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return static_cast<float>(static_cast<double>(random) * (1.0 / 4294967296.0));
}

void VibrationSweep::StopMotors(int slot)
{
    Framework::GamePad::SetVibration(slot, 0.0f, 0.0f);
}

void VibrationSweep::Play(int gamepadSlot, const VibrationSetting& setting, float timeScaleDistribution,
                          float intensityDistribution, float intensity)
{
    // This comes before the priority check, so even a refused request moves the running rumble to
    // the new pad. A negative slot only silences the old pad.
    if (gamepadSlot != gamepad) {
        if (gamepad >= 0)
            StopMotors(gamepad);
        gamepad = gamepadSlot;
    }
    if (gamepadSlot < 0)
        return;

    // Once completed, any priority may start. During a rumble, a lower number replaces it, an
    // equal one only with the overtake flag, and a higher one is dropped, not queued.
    const int p = setting.priority;
    const bool starts = p < currentPriority || (p == currentPriority && (setting.overtakeSamePriority || completed)) ||
                        (p > currentPriority && completed);
    if (!starts)
        return;

    // A distribution of 0.2 gives a factor from 0.8 to 1.2. One factor scales every mark, so the
    // two motors keep their relative timing.
    const float h = timeScaleDistribution != 0.0f ? 1.0f + (2.0f * Next() - 1.0f) * timeScaleDistribution : 1.0f;
    const float l = intensityDistribution != 0.0f ? 1.0f + (2.0f * Next() - 1.0f) * intensityDistribution : 1.0f;

    completed = false;
    lerp = setting.lerp;
    currentPriority = p;
    const float strength = l * intensity;
    for (size_t i = 0; i < 3; ++i) {
        hiFreqCurve[i] = setting.hiFreqCurve[i] * strength;
        lowFreqCurve[i] = setting.lowFreqCurve[i] * strength;
    }
    for (size_t i = 0; i < 2; ++i) {
        hiFreqTiming[i] = setting.hiFreqTiming[i] * h;
        lowFreqTiming[i] = setting.lowFreqTiming[i] * h;
    }
    startTime = engine.Time();
    endTime = startTime + std::max(hiFreqTiming[1], lowFreqTiming[1]);
    invHiFreqTiming = Reciprocals(hiFreqTiming);
    invLowFreqTiming = Reciprocals(lowFreqTiming);
}

// With levels {0, 0.3, 0} and marks {0.1, 0.2}, ramps give 0.15 at 0.05 s and again at 0.15 s;
// steps give 0 and 0.3.
float VibrationSweep::ComputeFreqCurve(bool lerp, float t, const std::array<float, 3>& levels,
                                       const std::array<float, 2>& marks, const std::array<float, 2>& reciprocals)
{
    if (t < marks[0])
        return lerp ? levels[0] + t * reciprocals[0] * (levels[1] - levels[0]) : levels[0];
    if (t < marks[1])
        return lerp ? levels[1] + (t - marks[0]) * reciprocals[1] * (levels[2] - levels[1]) : levels[1];
    return 0.0f;
}

void VibrationSweep::ComputeAt(double t, float& high, float& low) const
{
    // Subtracting in double first keeps the fraction of a second that a float would lose on a
    // large clock value.
    const auto since = static_cast<float>(t - startTime);
    high = std::min(1.0f, ComputeFreqCurve(lerp, since, hiFreqCurve, hiFreqTiming, invHiFreqTiming));
    low = std::min(1.0f, ComputeFreqCurve(lerp, since, lowFreqCurve, lowFreqTiming, invLowFreqTiming));
}

void VibrationSweep::ComputeAll(float& high, float& low) const
{
    ComputeAt(engine.Time(), high, low);
}

void VibrationSweep::Update()
{
    const double t = engine.Time();
    if (t < endTime) {
        float high = 0.0f, low = 0.0f;
        ComputeAt(t, high, low);
        // The low level goes first, as SetVibration takes the left, low-frequency motor before the
        // right one.
        if (gamepad >= 0)
            Framework::GamePad::SetVibration(gamepad, low, high);
        return;
    }
    if (gamepad >= 0)
        StopMotors(gamepad);
    completed = true;
}

void VibrationSweep::DrawDebug(IGraphBatches& batches, double batchTime) const
{
    const Framework::Color yellow = Framework::Color::Yellow();
    const Framework::Color lime = Framework::Color::Lime();
    PlotCurve(batches, hiFreqCurve, hiFreqTiming, yellow);
    PlotCurve(batches, lowFreqCurve, lowFreqTiming, lime);
    float high = 0.0f, low = 0.0f;
    ComputeAll(high, low);
    // The marker's position comes from batchTime, while the levels come from the engine's time.
    const auto x = static_cast<float>(batchTime - startTime);
    Cross(batches, Plot(x, high), yellow);
    Cross(batches, Plot(x, low), lime);
    batches.PutLine({x * pixelsPerSecond, 0.0f}, {x * pixelsPerSecond, plotHeight}, Framework::Color::Red());
}

} // namespace Zividuz::Engine
