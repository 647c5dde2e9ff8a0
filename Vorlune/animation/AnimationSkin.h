#pragma once
#include "Color.h"
#include "Vector2.h"
#include "animation/AnimationCurve.h"
#include "engine/math/FloatRect.h"

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Animation {

class AnimationNode;
class AnimationState;
struct AnimationBatches;

// A node's scratch record, filled before each draw and reused for every draw.
struct AnimationData {
    float spriteRandom = 0.0f;
    float offsetRandom = 0.0f;
    float scaleRandom = 0.0f;
    // The drawn progress in [0, 1].
    float currentTime = 0.0f;
    Framework::Vector2 position;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    // The sprite's x axis as (cos, sin).
    Framework::Vector2 direction;
    Framework::Color color;
};

// One interchangeable sprite layer of a node: its frames (or one sprite), moved and scaled by
// optional curves, cross-faded from the skin of the same index in the node the graph came from.
class AnimationSkin {
public:
    bool areSpritesBackwards = false;
    // Owned by their sheets; both may be null (a frameless skin draws nothing).
    const Graphics::SpriteCollection* sprites = nullptr;
    const Graphics::Sprite* singleSprite = nullptr;
    // Offset in pixels, and scale factor per axis.
    Curves::StateCurvePtr<Framework::Vector2> offsetCurve;
    Curves::StateCurvePtr<Framework::Vector2> scaleCurve;
    // The pose of the last draw, which the next state's fade starts from.
    Framework::Vector2 currentOffset{0.0f, 0.0f};
    Framework::Vector2 currentScale{1.0f, 1.0f};
    const Graphics::Sprite* currentSprite = nullptr;

    void ComputeAnimation(double engineTime, AnimationNode& node, AnimationData& data, AnimationState& state);
    void Draw(AnimationNode& node, const AnimationBatches& batches, AnimationData& data, bool scaleOffsets);
    // The scissor rectangle comes in the position's coordinates and leaves in the sprite's local pixels.
    void DrawScissored(AnimationNode& node, const AnimationBatches& batches, AnimationData& data,
                       Engine::FloatRect& scissor, bool scaleOffsets);

private:
    // Steps 1 to 4 of drawing: pose, colour and scales; false when there is nothing to draw.
    bool Prepare(AnimationNode& node, const AnimationBatches& batches, AnimationData& data, bool scaleOffsets,
                 float& sx, float& sy, Framework::Vector2& offset);
};

} // namespace Zividuz::Animation
