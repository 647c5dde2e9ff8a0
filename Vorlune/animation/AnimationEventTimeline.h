#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace Zividuz::Animation {

class AnimationState;

using AnimationEvent = std::function<void(AnimationState&)>;

struct AnimationEventEntry {
    double progress = 0.0;
    AnimationEvent eventHandler;
};

// Callbacks at points of a state's cycle, fired by the state's clock step when its progress
// passes them.
class AnimationEventTimeline {
public:
    int32_t entriesCount = 0;
    std::vector<AnimationEventEntry> entries;

    void AddEventAt(double progress, AnimationEvent handler);
    // previousProgress lies one cycle outside [0, 1] after a wrap, so the window of the step
    // that wrapped holds only the start of the new cycle. Every matching entry fires, in order.
    void Update(AnimationState& state, double previousProgress, double progress, double timeScale) const;
};

} // namespace Zividuz::Animation
