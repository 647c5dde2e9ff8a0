/*
 * Stores callbacks with their progress points and, on each clock step, calls those inside the
 * window the step covered.
 */
#include "animation/AnimationEventTimeline.h"

namespace Zividuz::Animation {

void AnimationEventTimeline::AddEventAt(double progress, AnimationEvent handler)
{
    entries.push_back({progress, std::move(handler)});
    entriesCount = static_cast<int32_t>(entries.size());
}

void AnimationEventTimeline::Update(AnimationState& state, double previousProgress, double progress,
                                    double timeScale) const
{
    const double a = previousProgress;
    const double b = progress;
    for (const AnimationEventEntry& entry : entries) {
        const double e = entry.progress;
        // Half-open windows: forward from 0.2 to 0.3 fires an event at 0.2 and leaves 0.3 to the
        // next step, so adjoining windows don't fire it twice.
        const bool fires = timeScale > 0.0 ? (a <= e && e < b) || (a > b && e >= a)
                                           : (b < e && e <= a) || (b > a && e <= a);
        if (fires && entry.eventHandler)
            entry.eventHandler(state);
    }
}

} // namespace Zividuz::Animation
