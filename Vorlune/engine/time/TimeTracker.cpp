/*
 * Keeps just a start time and a period, and derives progress from the current engine time, so no
 * per-frame update is needed. Finishing or restoring a measure therefore means moving its start.
 */
#include "engine/time/TimeTracker.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

// Lower bound first, then upper; unlike std::clamp it accepts any bounds (a negative period).
double ClampTo(double v, double lo, double hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

void TimeTracker::Finish()
{
    // The minimum never moves a start later: at time 100 with period 5, a start of 98 becomes 95,
    // while 50 stays.
    time = std::min(time, Now() - period);
}

void TimeTracker::Finish(float assumedPeriod)
{
    time = std::min(time, Now() - assumedPeriod);
}

void TimeTracker::SetProgress(float newPeriod, float progress)
{
    // Progress 0.25 of an 8 s period puts the start 2 s back.
    time = Now() - static_cast<double>(progress) * newPeriod;
    period = newPeriod;
}

void TimeTracker::RestoreState(float newPeriod, double timeDifference)
{
    time = Now() - timeDifference;
    period = newPeriod;
}

float TimeTracker::Progress() const
{
    if (period == 0.0f)
        return 1.0f;
    return static_cast<float>(ClampTo((Now() - time) / period, 0.0, 1.0));
}

float TimeTracker::ProgressSeconds() const
{
    return static_cast<float>(ClampTo(Now() - time, 0.0, static_cast<double>(period)));
}

float TimeTracker::GetCustomProgress(float duration) const
{
    return static_cast<float>(ClampTo((Now() - time) / duration, 0.0, 1.0));
}

} // namespace Zividuz::Engine
