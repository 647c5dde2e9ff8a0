#pragma once
#include "Color.h"
#include "Vector2.h"
#include "animation/AnimationBatches.h"
#include "animation/AnimationConnection.h"
#include "animation/AnimationEventTimeline.h"
#include "animation/AnimationGame.h"
#include "engine/math/FloatRect.h"
#include "graphics/sprites/SpriteAttachment.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Animation {

class AnimationNode;

enum class AnimationTimeRepeatMode : int32_t {
    REPEAT = 0, // cycles for ever, reporting each wrap
    CLAMP = 1,  // stops at its end (or at its start when played backward)
};

// A state of an animation graph: a clock that advances once per game step, the outgoing
// connections tested after it moved, and optional timed events. The base of the sprite nodes,
// the composite systems and the 3-D graph.
//
// Time is counted in 100-ns ticks. `ticks` is the position inside the current cycle: values
// >= 0 count from the start of the cycle, negative values count back from its end (the side a
// backward clock keeps them on), so reversing mid-cycle keeps the visual position.
//
// States link to each other by plain pointers (connections, previousState); whoever builds a
// graph owns all its states (AnimationStates) and keeps them alive while it runs.
class AnimationState {
public:
    static constexpr int64_t ticksPerSecond = 10'000'000;
    static constexpr int64_t ticksPerStep = 166'666; // one fixed game step, 1/60 s
    // The most negative tick count in seconds: a state whose clock was never reset may change at once.
    static constexpr double neverResetTime = -922'337'203'685.4775;

    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;

    AnimationState(const AnimationGame& game, double durationSeconds, uint32_t flags = 0,
                   bool syncTimeScaleWithPrevious = false, bool syncTimeOffsetWithPrevious = false);
    virtual ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationGame& Game() const { return game; }

    std::vector<AnimationConnection> connections;
    double timeScale = 1.0;
    AnimationTimeRepeatMode repeatMode = AnimationTimeRepeatMode::REPEAT;
    // Least engine time since the last clock reset before any connection may fire.
    double stateChangeDelay = 0.1;
    double startTime = neverResetTime;
    bool isNewCycle = false;
    int32_t cycles = 0;
    int64_t ticks = 0;
    // Bits chosen by the graph's builder; the graph gives them no meaning.
    uint32_t flags = 0;
    AnimationState* previousState = nullptr;
    AnimationState* nextState = nullptr;
    std::unique_ptr<AnimationEventTimeline> eventTimeline;
    double durationInSeconds = 0.0;
    int64_t durationInTicks = 1;
    double invDurationInTicks = 1.0;
    int32_t timeOffsetSyncQuantization = 1;
    float invTimeOffsetSyncQuantization = 1.0f;
    bool syncTimeScaleWithPrevious = false;
    bool syncTimeScaleWithNext = false;
    bool syncTimeOffsetWithPrevious = false;
    bool syncTimeOffsetWithNext = false;
    // Progress through the cycle in [0, 1].
    double frameBasedPeriodTime = 0.0;
    // Progress before the last update; one cycle outside [0, 1] after a wrap.
    double previousFrameBasedPeriodTime = 0.0;

    virtual uint32_t GetCombinedFlags() const { return flags; }
    virtual AnimationState* Next() const { return nextState; }
    virtual Vector2 CurrentPivot() const { return {0.0f, 0.0f}; }
    virtual Graphics::SpriteAttachment CurrentAttachment() const = 0;
    virtual void Reset(int32_t skin) = 0;
    virtual void CleanUp();
    virtual int32_t Skin() const = 0;
    virtual void SetSkin(int32_t skin) = 0;
    virtual int32_t MaxSkins() const = 0;
    // Returns this state, so calls chain.
    virtual AnimationState& AddConnection(AnimationConnection connection);
    virtual void Debug() {}
    virtual void Update() = 0;
    virtual void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
                      float scaleY) = 0;
    virtual void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                      float scaleX, float scaleY) = 0;
    // The scissor rectangle is given in the position's coordinates and rewritten in place.
    virtual void DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                               Engine::FloatRect& scissor, float scaleX, float scaleY) = 0;
    // This state as a sprite node; null for every other kind (systems, 3-D nodes).
    virtual AnimationNode* AsSpriteNode() { return nullptr; }

    double Duration() const { return durationInSeconds; }
    // Durations of at most one tick (0 and anything under 0.0000002 s) become one tick.
    void SetDuration(double seconds);
    float GetProgress() const { return static_cast<float>(frameBasedPeriodTime); }
    float GetProgress(float lerp) const
    {
        return static_cast<float>(previousFrameBasedPeriodTime +
                                  (frameBasedPeriodTime - previousFrameBasedPeriodTime) * lerp);
    }
    bool IsFlagSet(uint32_t flag) const { return (GetCombinedFlags() & flag) != 0; }
    bool FinishedOneCycle() const { return isNewCycle && cycles != 0; }

    void ResetTime();
    void NewCycle();
    void SetQuantization(int32_t n);
    // Puts the clock at a progress; with a quantization other than 1 it is rounded up to the
    // next step and kept within ± the duration in seconds.
    void SetTime(double value);
    // Scales by the duration before SetTime: only a 1 s state lands on the progress given.
    void SetProgress(double p) { SetTime(p * durationInSeconds); }
    void CopyTime(const AnimationState& other);

    void UpdateTime();
    void ComputePeriodTime();
    void CheckConditions();

    // Chain builders: each makes this state CLAMP and returns the state named.
    AnimationState& ChainForward(AnimationState& target);
    AnimationState& ChainBackward(AnimationState& target);
    // Forward to target at this state's end, and back from target's start: plays both ways.
    AnimationState& Chain(AnimationState& target);
    AnimationState& ChainEnd();

protected:
    AnimationGame game;
};

} // namespace Zividuz::Animation
