/*
 * Holds the skins of a sprite state, advances it once per step and passes draws on to the chosen
 * skin. Update moves the inherited clock, lets Process react, redraws the random values on a wrap
 * if asked, then tests the connections. A draw writes progress, placement and colour into
 * animationData, where the skin also finds the random values. Reset and CleanUp restart the clock,
 * the fade and the random values together.
 */
#include "animation/AnimationNode.h"

#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineRandom.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>
#include <string>

namespace Zividuz::Animation {

AnimationNode::AnimationNode(const AnimationGame& game, Color color, float durationSeconds, uint32_t flags,
                             bool syncTimeScaleWithPrevious, bool syncTimeOffsetWithPrevious)
    : AnimationState(game, durationSeconds, flags, syncTimeScaleWithPrevious, syncTimeOffsetWithPrevious),
      color(color)
{
}

// Keeps the largest frame count seen: skins of 4 and 8 frames give 8 in either order, and SetTime
// then rounds to eighths. An empty collection changes nothing here.
void AnimationNode::RaiseQuantization(int32_t frames)
{
    if (frames > timeOffsetSyncQuantization)
        SetQuantization(frames);
}

AnimationNode& AnimationNode::AddSkin(const Graphics::SpriteCollection* collection, Vector2Curve scaleCurve,
                                      Vector2Curve offsetCurve)
{
    if (collection == nullptr)
        return *this;
    AnimationSkin& skin = skins.emplace_back();
    skin.sprites = collection;
    skin.scaleCurve = std::move(scaleCurve);
    skin.offsetCurve = std::move(offsetCurve);
    RaiseQuantization(collection->Count());
    return *this;
}

AnimationNode& AnimationNode::AddSkinReversed(const Graphics::SpriteCollection* collection, Vector2Curve scaleCurve,
                                              Vector2Curve offsetCurve)
{
    // Checked here as well as in AddSkin, which adds nothing for null: skins.back() below would
    // then be an earlier skin, or no element at all.
    if (collection == nullptr)
        return *this;
    AddSkin(collection, std::move(scaleCurve), std::move(offsetCurve));
    skins.back().areSpritesBackwards = true;
    return *this;
}

AnimationNode& AnimationNode::AddSkin(const Graphics::Sprite* sprite, Vector2Curve scaleCurve, Vector2Curve offsetCurve)
{
    if (sprite == nullptr)
        return *this;
    AnimationSkin& skin = skins.emplace_back();
    skin.singleSprite = sprite;
    skin.scaleCurve = std::move(scaleCurve);
    skin.offsetCurve = std::move(offsetCurve);
    RaiseQuantization(1);
    return *this;
}

AnimationNode& AnimationNode::AddFramesAsSkins(const Graphics::SpriteCollection* collection,
                                               Vector2Curve scaleCurve, Vector2Curve offsetCurve)
{
    if (collection == nullptr)
        return *this;
    // The curves are passed without std::move because the skin of each frame takes them.
    for (const auto& frame : collection->GetEnumerator())
        AddSkin(frame.get(), scaleCurve, offsetCurve);
    return *this;
}

AnimationNode& AnimationNode::AddFramelessSkin(Vector2Curve scaleCurve, Vector2Curve offsetCurve)
{
    AnimationSkin& skin = skins.emplace_back();
    skin.scaleCurve = std::move(scaleCurve);
    skin.offsetCurve = std::move(offsetCurve);
    return *this;
}

AnimationNode& AnimationNode::SetSkinFrames(int32_t skinIndex, const Graphics::SpriteCollection* collection)
{
    AnimationSkin* skin = GetSkinData(skinIndex);
    if (skin == nullptr)
        throw Engine::ArgumentOutOfRangeException("skinIndex", "Skin " + std::to_string(skinIndex) +
                                                                   " is not one of the node's " +
                                                                   std::to_string(skins.size()) + " skins.");
    // Both sources are replaced, because ComputeAnimation falls back to singleSprite when sprites
    // is null; a null collection thus makes the skin frameless. Curves and playing direction stay,
    // and a shorter collection does not lower the quantization.
    skin->sprites = collection;
    skin->singleSprite = nullptr;
    RaiseQuantization(collection != nullptr ? collection->Count() : 1);
    return *this;
}

const AnimationSkin* AnimationNode::CurrentSkinData() const
{
    // A negative index is as far outside the skins as one past the end.
    if (currentSkin < 0 || currentSkin >= static_cast<int32_t>(skins.size()))
        return nullptr;
    return &skins[static_cast<size_t>(currentSkin)];
}

AnimationNode& AnimationNode::SetProcess(AnimationProcess process)
{
    Process = std::move(process);
    return *this;
}

// Scales the fractional pivot to the sprite's size: 0.5 on a width of 32 gives 16. The sprite is
// the one picked by the skin's last draw, so the result is zero before that and does not follow
// Update alone.
Framework::Vector2 AnimationNode::CurrentPivot() const
{
    const AnimationSkin* skin = CurrentSkinData();
    if (skin == nullptr || skin->currentSprite == nullptr)
        return {0.0f, 0.0f};
    const Graphics::Sprite& sprite = *skin->currentSprite;
    return {sprite.FractionPivot().X * sprite.Width(), sprite.FractionPivot().Y * sprite.Height()};
}

Graphics::SpriteAttachment AnimationNode::CurrentAttachment() const
{
    const AnimationSkin* skin = CurrentSkinData();
    if (skin == nullptr || skin->currentSprite == nullptr) {
        Graphics::SpriteAttachment none;
        none.direction = {0.0f, 0.0f};
        return none;
    }
    return skin->currentSprite->Attachment();
}

// CleanUp also clears previousState, so a caller that wants a fade has to set that link after this
// call.
void AnimationNode::Reset(int32_t skin)
{
    currentSkin = skin;
    CleanUp();
}

void AnimationNode::DrawRandomValues()
{
    Engine::EngineRandom& random = game.Random();
    animationData.scaleRandom = static_cast<float>(random.Sample());
    animationData.spriteRandom = static_cast<float>(random.Sample());
    animationData.offsetRandom = static_cast<float>(random.Sample());
}

void AnimationNode::CleanUp()
{
    stateStartTime = game.Time();
    AnimationState::CleanUp();
    animationData.currentTime = 0.0f;
    DrawRandomValues();
}

void AnimationNode::Update()
{
    UpdateTime();
    // Process sees the moved clock, and what it changes, such as currentSkin or timeScale, is in
    // place when the connections are tested in the same step.
    if (Process)
        Process(*this);
    if (randomizeOnLoop && isNewCycle)
        DrawRandomValues();
    CheckConditions();
}

// With fadeTime 0.5, a time 0.2 s after stateStartTime gives 0.4, and times before the start give
// 0. ComputeAnimation calls this only for a fadeTime above 0, which the division needs.
float AnimationNode::ComputeFadeProgress(double time)
{
    const double elapsed = time - stateStartTime;
    // Past the fade the quotient is at least 1 anyway; this spares the division on most draws.
    float f = fadeTime > 0.0f && elapsed >= fadeTime ? 1.0f : static_cast<float>(elapsed / fadeTime);
    f = std::clamp(f, 0.0f, 1.0f);
    if (fadeCurve)
        return fadeCurve->GetValue(*this, 0.0f, f);
    return f;
}

AnimationSkin* AnimationNode::PrepareDraw(const AnimationBatches& batches, Vector2 position, Vector2 direction,
                                          Color color, float scaleX, float scaleY)
{
    AnimationSkin* skin = GetSkinData(currentSkin);
    if (skin == nullptr)
        return nullptr;
    // After a wrap the interpolation starts outside the cycle: going from -0.1 to 0.1, lerp 0.25
    // gives -0.05, which is drawn as 0.
    animationData.currentTime = std::clamp(GetProgress(batches.lerp), 0.0f, 1.0f);
    animationData.position = position;
    animationData.direction = direction;
    animationData.scaleX = scaleX;
    animationData.scaleY = scaleY;
    animationData.color = color;
    return skin;
}

void AnimationNode::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
                         float scaleY)
{
    PerformDraw(batches, position, direction, color, scaleX, scaleY);
}

// The color parameter hides the member of that name, so the caller's colour replaces the node's
// own instead of tinting it.
void AnimationNode::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                         float scaleX, float scaleY)
{
    PerformDraw(batches, position, direction, color, scaleX, scaleY);
}

void AnimationNode::PerformDraw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                                float scaleX, float scaleY)
{
    if (AnimationSkin* skin = PrepareDraw(batches, position, direction, color, scaleX, scaleY))
        skin->Draw(*this, batches, animationData, scaleOffsets);
}

// The scissor is rewritten only when a sprite is drawn; without a skin or sprite it comes back
// unchanged.
void AnimationNode::DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                                  Engine::FloatRect& scissor, float scaleX, float scaleY)
{
    if (AnimationSkin* skin = PrepareDraw(batches, position, direction, color, scaleX, scaleY))
        skin->DrawScissored(*this, batches, animationData, scissor, scaleOffsets);
}

} // namespace Zividuz::Animation
