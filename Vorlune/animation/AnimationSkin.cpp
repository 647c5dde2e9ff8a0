/*
 * Turns a node's draw record into a drawn sprite. ComputeAnimation picks the frame and blends the
 * pose, Prepare derives colour, scales and offset from them, and the two draw calls hand these to
 * the sprite. The pose stays in the skin afterwards, because a following node reads it as the
 * start of its fade, so it is as old as the skin's last draw.
 */
#include "animation/AnimationSkin.h"

#include "NumericCast.h"
#include "animation/AnimationNode.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>

namespace Zividuz::Animation {

using Framework::Vector2;

void AnimationSkin::ComputeAnimation(double engineTime, AnimationNode& node, AnimationData& data,
                                     AnimationState& state)
{
    // Only a sprite node's skins have a pose to fade from, and a finished fade (weight 1) takes
    // nothing of it, so the previous state is not even looked at then.
    float w = 1.0f;
    const AnimationSkin* from = nullptr;
    if (node.fadeTime > 0.0f && node.previousState != nullptr) {
        const float fade = node.ComputeFadeProgress(engineTime);
        if (fade != 1.0f)
            if (AnimationNode* previous = node.previousState->AsSpriteNode())
                if ((from = previous->GetSkinData(node.currentSkin)) != nullptr)
                    w = fade;
    }
    // The old pose's share goes in first and the curves add theirs, weighted by w, further down:
    // scale 1 fading to 2 at w 0.25 gives 0.75 + 0.5 = 1.25. Without a fade w is 1 and the sums
    // start at zero.
    if (from != nullptr) {
        currentOffset = from->currentOffset * (1.0f - w);
        currentScale = from->currentScale * (1.0f - w);
    } else {
        currentOffset = {0.0f, 0.0f};
        currentScale = {0.0f, 0.0f};
    }

    if (sprites != nullptr) {
        // An empty collection has no frame to show.
        const int32_t n = sprites->Count();
        if (n > 0) {
            const float t = areSpritesBackwards ? 1.0f - data.currentTime : data.currentTime;
            // With 8 frames, 0.3 gives 2.4 and so frame 2, or frame 5 when reversed (0.7 gives
            // 5.6). Progress 1 gives 8, which the clamp brings back to 7.
            const auto i = Framework::SaturatingCast<int64_t>(static_cast<float>(n) * t);
            currentSprite = &sprites->GetUnchecked(static_cast<size_t>(std::clamp<int64_t>(i, 0, n - 1)));
        } else {
            currentSprite = nullptr;
        }
    } else {
        currentSprite = singleSprite;
    }
    if (currentSprite == nullptr)
        return;

    if (offsetCurve)
        currentOffset += offsetCurve->GetValue(state, data.offsetRandom, data.currentTime) * w;
    currentScale += (scaleCurve ? scaleCurve->GetValue(state, data.scaleRandom, data.currentTime) : Vector2(1.0f, 1.0f)) * w;
}

bool AnimationSkin::Prepare(AnimationNode& node, const AnimationBatches& batches, AnimationData& data,
                            bool scaleOffsets, float& sx, float& sy, Vector2& offset)
{
    ComputeAnimation(batches.time, node, data, node);
    if (currentSprite == nullptr)
        return false;
    if (node.isMultichannel)
        currentSprite->GetMultichannelColor(data.color);
    sx = data.scaleX * currentScale.X;
    sy = data.scaleY * currentScale.Y;
    // The factor holds the skin's own scale as well as the caller's: offset 10 with caller scale 2
    // and skin scale 1.5 becomes 30.
    offset = scaleOffsets ? Vector2(currentOffset.X * sx, currentOffset.Y * sy) : currentOffset;
    return true;
}

void AnimationSkin::Draw(AnimationNode& node, const AnimationBatches& batches, AnimationData& data, bool scaleOffsets)
{
    float sx = 0.0f;
    float sy = 0.0f;
    Vector2 offset;
    if (Prepare(node, batches, data, scaleOffsets, sx, sy, offset))
        currentSprite->DrawRotated(data.position + offset, data.direction, data.color, sx, sy);
}

void AnimationSkin::DrawScissored(AnimationNode& node, const AnimationBatches& batches, AnimationData& data,
                                  Engine::FloatRect& scissor, bool scaleOffsets)
{
    float sx = 0.0f;
    float sy = 0.0f;
    Vector2 offset;
    if (!Prepare(node, batches, data, scaleOffsets, sx, sy, offset))
        return;
    // Saved before the rewrite, since the part is drawn at the caller's corner: scissor x 110,
    // position 100 and offset 4 draw at 110 with a local x of 6.
    const Vector2 callerTopLeft = scissor.position;
    scissor.position = {scissor.position.X - (data.position.X + offset.X),
                        scissor.position.Y - (data.position.Y + offset.Y)};
    currentSprite->DrawPart(callerTopLeft, data.direction, data.color, sx, sy, scissor);
}

} // namespace Zividuz::Animation
