/*
 * Runs a state's clock in whole ticks and chooses the state to go to next. UpdateTime moves ticks,
 * resolves a reversal, a wrap or the clamped end, derives the progress before and after the step,
 * and fires timed events from that pair. CheckConditions belongs after it, so that conditions see
 * the moved clock; it records its choice in nextState and switches nothing itself.
 */
#include "animation/AnimationState.h"

#include "NumericCast.h"
#include "animation/AnimationSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Animation {

namespace {

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    // A sum can only overflow towards the sign of b, so that sign picks the limit.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// Cycle counts wrap rather than overflow (after years of one-tick cycles).
int32_t AddCycles(int32_t cycles, int32_t d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(cycles) + static_cast<uint32_t>(d));
}

} // namespace

AnimationState::AnimationState(const AnimationGame& game, double durationSeconds, uint32_t flags,
                               bool syncTimeScaleWithPrevious, bool syncTimeOffsetWithPrevious)
    : flags(flags), syncTimeScaleWithPrevious(syncTimeScaleWithPrevious),
      syncTimeOffsetWithPrevious(syncTimeOffsetWithPrevious), game(game)
{
    SetDuration(durationSeconds);
}

AnimationState::~AnimationState() = default;

void AnimationState::SetDuration(double seconds)
{
    durationInSeconds = seconds;
    durationInTicks = Framework::SaturatingCast<int64_t>(seconds * static_cast<double>(ticksPerSecond));
    // At least one tick, so that the inverse stays finite and a wrap in UpdateTime moves the
    // clock.
    if (durationInTicks <= 1)
        durationInTicks = 1;
    invDurationInTicks = 1.0 / static_cast<double>(durationInTicks);
}

void AnimationState::ResetTime()
{
    cycles = 0;
    ticks = 0;
    // A backward clock starts at progress 1 though ticks is 0, because its coming negative ticks
    // count back from the end. Set timeScale before resetting.
    frameBasedPeriodTime = timeScale > 0.0 ? 0.0 : 1.0;
    previousFrameBasedPeriodTime = frameBasedPeriodTime;
    startTime = game.Time();
    isNewCycle = false;
}

void AnimationState::NewCycle()
{
    isNewCycle = true;
    ComputePeriodTime();
}

void AnimationState::SetQuantization(int32_t n)
{
    if (n == timeOffsetSyncQuantization)
        return;
    timeOffsetSyncQuantization = n;
    invTimeOffsetSyncQuantization = 1.0f / static_cast<float>(n);
}

void AnimationState::SetTime(double value)
{
    frameBasedPeriodTime = value;
    if (timeOffsetSyncQuantization != 1) {
        // In a 1 s state with 8 steps, 0.3 becomes ceil(2.4) / 8 = 0.375, the start of frame 3 of
        // 8.
        value = std::ceil(value * timeOffsetSyncQuantization) * invTimeOffsetSyncQuantization;
        value = std::clamp(value, -durationInSeconds, durationInSeconds);
    }
    previousFrameBasedPeriodTime = value;
    ticks = Framework::SaturatingCast<int64_t>(value * static_cast<double>(durationInTicks));
}

void AnimationState::CopyTime(const AnimationState& other)
{
    // Passes on progress, not ticks, so lengths may differ: halfway through 1 s becomes halfway
    // through 2 s. The cast comes before abs because the lowest int64_t has no positive
    // counterpart.
    SetTime(std::abs(static_cast<double>(other.ticks)) * other.invDurationInTicks);
}

void AnimationState::ComputePeriodTime()
{
    double t = static_cast<double>(ticks);
    // For a 1 s state, -2,500,000 ticks become 7,500,000, progress 0.75.
    if (ticks < 0)
        t += static_cast<double>(durationInTicks);
    frameBasedPeriodTime = std::clamp(t * invDurationInTicks, 0.0, 1.0);
}

void AnimationState::UpdateTime()
{
    // Scripts can set any time scale: NaN and infinities must not reach a plain cast.
    ticks = SaturatingAdd(ticks, Framework::SaturatingCast<int64_t>(timeScale * static_cast<double>(ticksPerStep)));
    const int32_t d = ticks > 0 ? 1 : ticks < 0 ? -1 : 0;

    // The clock now runs against the side its ticks are counted from, so they change sides:
    // 2,500,000 of 10,000,000 becomes -7,500,000, still progress 0.25.
    if (timeScale * static_cast<double>(ticks) < 0.0) {
        cycles = AddCycles(cycles, -d);
        ticks = ticks > 0 ? ticks - durationInTicks : ticks + durationInTicks;
        isNewCycle = false;
        ComputePeriodTime();
    }

    const int64_t magnitude = ticks == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                           : std::abs(ticks);
    if (magnitude < durationInTicks) {
        isNewCycle = false;
        previousFrameBasedPeriodTime = frameBasedPeriodTime;
        ComputePeriodTime();
    } else if (repeatMode == AnimationTimeRepeatMode::CLAMP) {
        ticks = d * durationInTicks;
        // A count of 1 or -1 marks the end as reached, so later steps held there skip this block.
        if (cycles != d) {
            isNewCycle = true;
            ComputePeriodTime();
            cycles = d;
        }
        previousFrameBasedPeriodTime = frameBasedPeriodTime;
    } else {
        cycles = AddCycles(cycles, d);
        ticks -= d * durationInTicks;
        // Shifted by a cycle so that the step stays short: 0.95 wrapping to 0.05 is kept as -0.05
        // to 0.05, for both the events and GetProgress(lerp).
        previousFrameBasedPeriodTime = frameBasedPeriodTime - d;
        isNewCycle = true;
        ComputePeriodTime();
    }

    if (eventTimeline)
        eventTimeline->Update(*this, previousFrameBasedPeriodTime, frameBasedPeriodTime, timeScale);
}

void AnimationState::CheckConditions()
{
    nextState = nullptr;
    if (connections.empty() || game.Time() - startTime < stateChangeDelay)
        return;
    // The first connection that passes wins, so the order of adding them is their priority.
    for (const AnimationConnection& connection : connections) {
        if (connection.TestCondition(*this)) {
            nextState = connection.Target(*this);
            return;
        }
    }
}

void AnimationState::CleanUp()
{
    previousState = nullptr;
    nextState = nullptr;
    ResetTime();
}

AnimationState& AnimationState::AddConnection(AnimationConnection connection)
{
    connections.push_back(std::move(connection));
    return *this;
}

AnimationState& AnimationState::ChainForward(AnimationState& target)
{
    // CLAMP holds the clock at its end while stateChangeDelay still keeps the connection from
    // firing.
    repeatMode = AnimationTimeRepeatMode::CLAMP;
    AddConnection(AnimationConnection(&target, AnimationSystem::AnimationHasEndedCondition));
    return target;
}

AnimationState& AnimationState::ChainBackward(AnimationState& target)
{
    repeatMode = AnimationTimeRepeatMode::CLAMP;
    AddConnection(AnimationConnection(&target, AnimationSystem::ReversedAnimationHasEndedCondition));
    return target;
}

// Only this state becomes CLAMP; target keeps its repeat mode, so a two-way chain is closed as
// a.Chain(b).ChainEnd(), which clamps b.
AnimationState& AnimationState::Chain(AnimationState& target)
{
    repeatMode = AnimationTimeRepeatMode::CLAMP;
    target.AddConnection(AnimationConnection(this, AnimationSystem::ReversedAnimationHasEndedCondition));
    AddConnection(AnimationConnection(&target, AnimationSystem::AnimationHasEndedCondition));
    return target;
}

AnimationState& AnimationState::ChainEnd()
{
    repeatMode = AnimationTimeRepeatMode::CLAMP;
    return *this;
}

} // namespace Zividuz::Animation
