#pragma once
#include "animation/AnimationState.h"

#include <memory>
#include <span>

namespace Zividuz::Animation {

// A composite state: it runs its current child and follows the child's connections. Systems
// nest, so a whole behaviour is one system whose children are systems and leaf states.
class AnimationSystem : public AnimationState {
public:
    // The most state changes one update follows before the system gives up for good.
    static constexpr int32_t maxStateChanges = 1001;

    static bool AnimationHasEnded(AnimationState& state) { return state.cycles > 0; }
    static bool ReversedAnimationHasEnded(AnimationState& state) { return state.cycles < 0; }
    static const AnimationConnection::Condition AnimationHasEndedCondition;
    static const AnimationConnection::Condition ReversedAnimationHasEndedCondition;

    // Holds when the tested state, which must be an AnimationSystem, has played finalState to its end.
    static AnimationConnection::Condition CreateSystemHasEnded(AnimationState& finalState);
    // Holds when parent's current state is state and state has reached its end.
    static AnimationConnection::Condition CreateChainEndTest(AnimationSystem& parent, AnimationState& state);
    // A 1 s system that plays the states one after the other (each CLAMP) and stays on the last;
    // endTest tells when the last one has ended. Raises ArgumentException for no states or a null one.
    static std::unique_ptr<AnimationSystem> CreateForwardChainSystem(const AnimationGame& game,
                                                                     AnimationConnection::Condition& endTest,
                                                                     std::span<AnimationState* const> states);

    AnimationSystem(const AnimationGame& game, AnimationState& root, float durationSeconds);

    AnimationState& RootState() const { return rootState; }
    AnimationState* currentState;
    // Set by an over-long change chain; the system then neither updates nor draws, for good.
    bool isInvalid = false;
    int32_t currentSkin = 0;

    AnimationState& CurrentState() const { return *currentState; }
    // Cleans the state up and makes it current, remembering the one it replaced; runs no
    // conditions and no synchronisation.
    void SetCurrentState(AnimationState& state);

    uint32_t GetCombinedFlags() const override { return flags | currentState->GetCombinedFlags(); }
    Vector2 CurrentPivot() const override { return currentState->CurrentPivot(); }
    Graphics::SpriteAttachment CurrentAttachment() const override { return currentState->CurrentAttachment(); }
    void Reset(int32_t skin) override;
    void CleanUp() override;
    int32_t Skin() const override { return currentSkin; }
    void SetSkin(int32_t skin) override;
    int32_t MaxSkins() const override { return currentState->MaxSkins(); }
    void Debug() override { currentState->Debug(); }
    void Update() override;

    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
              float scaleY) override;
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color, float scaleX,
              float scaleY) override;
    void DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                       Engine::FloatRect& scissor, float scaleX, float scaleY) override;
    // Set the skin first; the direction is (1, 0) when none is given, and the forms without a
    // colour draw with the leaf node's own colour.
    void Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, float scaleX, float scaleY);
    void Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
              float scaleY);
    void Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Color color, float scaleX,
              float scaleY);
    void Draw(int32_t skin, const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
              float scaleX, float scaleY);
    void Draw(const AnimationBatches& batches, Vector2 position, float scaleX, float scaleY);

private:
    void ManageSystemState();

    AnimationState& rootState;
};

} // namespace Zividuz::Animation
