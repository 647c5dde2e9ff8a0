#pragma once
#include "animation/AnimationCurve.h"
#include "animation/SpriteCurveMode.h"

#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Animation::Curves {

// Frame picking over a collection. Every index is kept inside the collection's frames, since
// scripts can build curves with any scale and random values can round up to 1: a time or
// random value outside [0, 1] picks the nearest end frame, and a null or empty collection
// gives no sprite.
class SpriteFrames {
public:
    using Sprite = Graphics::Sprite;
    using SpriteCollection = Graphics::SpriteCollection;

    static const Sprite* First(const SpriteCollection* skin);
    // min(trunc(n × x), n − 1), or with 1 − x for BACKWARD.
    static const Sprite* AtTime(const SpriteCollection* skin, SpriteCurveMode mode, float x);
    // trunc(n × random): one fixed frame per random value.
    static const Sprite* AtRandom(const SpriteCollection* skin, float random);
    // trunc(n × t) (1 − t for BACKWARD) through the wrapping index, so values above 1 loop.
    static const Sprite* Looping(const SpriteCollection* skin, SpriteCurveMode mode, float t);
    // A row of rowStride frames chosen by the random value, played along it by t; wrapping index.
    static const Sprite* InRow(const SpriteCollection* skin, SpriteCurveMode mode, float t, float random,
                               float invRowStride, int32_t rowStride);
};

namespace Generic {

template <class TData>
using SpriteCurve = AnimationCurve<TData, const Graphics::Sprite*>;

template <class TData>
class SingleSprite : public SpriteCurve<TData> {
public:
    explicit SingleSprite(const Graphics::Sprite* sprite) : sprite(sprite) {}
    const Graphics::Sprite* GetValue(TData&, float, float) const override { return sprite; }
    const Graphics::Sprite* const sprite;
};

// The base of the frame-based sprite curves, with the frame rules for code that picks frames itself.
template <class TData>
class SkinnedSpriteCurve : public SpriteCurve<TData> {
public:
    SkinnedSpriteCurve(const Graphics::SpriteCollection* skin, SpriteCurveMode mode) : skin(skin), mode(mode) {}

    const Graphics::Sprite* FirstSprite() const { return SpriteFrames::First(skin); }
    const Graphics::Sprite* RandomToSprite(float random) const { return SpriteFrames::AtRandom(skin, random); }
    const Graphics::Sprite* TimeToSprite(float t) const { return SpriteFrames::AtTime(skin, mode, t); }
    const Graphics::Sprite* TimeToSprite(float t, float random, float invRowStride, int32_t rowStride) const
    {
        return SpriteFrames::InRow(skin, mode, t, random, invRowStride, rowStride);
    }
    const Graphics::Sprite* TimeToSpriteLoop(float t) const { return SpriteFrames::Looping(skin, mode, t); }

    // Owned by its sheet; may be null.
    const Graphics::SpriteCollection* const skin;
    const SpriteCurveMode mode;
};

template <class TData>
class SpriteAnimation : public SkinnedSpriteCurve<TData> {
public:
    using SkinnedSpriteCurve<TData>::SkinnedSpriteCurve;
    const Graphics::Sprite* GetValue(TData&, float, float t) const override { return this->TimeToSprite(t); }
};

template <class TData>
class SpriteAnimationScaled : public SkinnedSpriteCurve<TData> {
public:
    SpriteAnimationScaled(const Graphics::SpriteCollection* skin, float scale, SpriteCurveMode mode)
        : SkinnedSpriteCurve<TData>(skin, mode), scale(scale)
    {
    }
    const Graphics::Sprite* GetValue(TData&, float, float t) const override { return this->TimeToSprite(t * scale); }
    const float scale;
};

// No sprite outside [startTime, endTime]; the whole animation plays inside it.
template <class TData>
class SpriteAnimationLimited : public SkinnedSpriteCurve<TData> {
public:
    SpriteAnimationLimited(const Graphics::SpriteCollection* skin, float startTime, float endTime,
                           SpriteCurveMode mode)
        : SkinnedSpriteCurve<TData>(skin, mode), startTime(startTime), endTime(endTime),
          multiplier(1.0f / (endTime - startTime))
    {
    }
    const Graphics::Sprite* GetValue(TData&, float, float t) const override
    {
        if (t < startTime || t > endTime)
            return nullptr;
        return this->TimeToSprite((t - startTime) * multiplier);
    }
    const float startTime, endTime, multiplier;
};

template <class TData>
class SpriteAnimationRandomRows : public SkinnedSpriteCurve<TData> {
public:
    SpriteAnimationRandomRows(const Graphics::SpriteCollection* skin, int32_t rowStride, SpriteCurveMode mode)
        : SkinnedSpriteCurve<TData>(skin, mode), rowStride(rowStride), invRowStride(1.0f / static_cast<float>(rowStride))
    {
    }
    const Graphics::Sprite* GetValue(TData&, float r, float t) const override
    {
        return this->TimeToSprite(t, r, invRowStride, rowStride);
    }
    const int32_t rowStride;
    const float invRowStride;
};

template <class TData>
class SpriteVariants : public SkinnedSpriteCurve<TData> {
public:
    using SkinnedSpriteCurve<TData>::SkinnedSpriteCurve;
    const Graphics::Sprite* GetValue(TData&, float r, float) const override { return this->RandomToSprite(r); }
};

// One of several sprite curves, chosen by the random value and evaluated with the same arguments.
template <class TData>
class SpriteAnimationVariants : public SpriteCurve<TData> {
public:
    explicit SpriteAnimationVariants(std::vector<CurvePtr<TData, const Graphics::Sprite*>> sprites)
        : sprites(std::move(sprites))
    {
        for (const auto& variant : this->sprites)
            if (variant == nullptr)
                throw Engine::ArgumentException("sprites", "A sprite variant curve is null.");
    }
    const Graphics::Sprite* GetValue(TData& data, float r, float t) const override
    {
        if (sprites.empty())
            return nullptr;
        const auto last = static_cast<int64_t>(sprites.size()) - 1;
        const int64_t i = Framework::SaturatingCast<int64_t>(static_cast<float>(sprites.size()) * r);
        return sprites[static_cast<size_t>(i < 0 ? 0 : i > last ? last : i)]->GetValue(data, r, t);
    }
    const std::vector<CurvePtr<TData, const Graphics::Sprite*>> sprites;
};

} // namespace Generic

using SingleSprite = Generic::SingleSprite<AnimationState>;
using SkinnedSpriteCurve = Generic::SkinnedSpriteCurve<AnimationState>;
using SpriteAnimationVariants = Generic::SpriteAnimationVariants<AnimationState>;

// The graph's own frame-based forms play FORWARD.
class SpriteAnimation : public Generic::SpriteAnimation<AnimationState> {
public:
    explicit SpriteAnimation(const Graphics::SpriteCollection* skin)
        : Generic::SpriteAnimation<AnimationState>(skin, SpriteCurveMode::FORWARD)
    {
    }
};

class SpriteAnimationLimited : public Generic::SpriteAnimationLimited<AnimationState> {
public:
    SpriteAnimationLimited(const Graphics::SpriteCollection* skin, float startTime, float endTime)
        : Generic::SpriteAnimationLimited<AnimationState>(skin, startTime, endTime, SpriteCurveMode::FORWARD)
    {
    }
};

class SpriteVariants : public Generic::SpriteVariants<AnimationState> {
public:
    explicit SpriteVariants(const Graphics::SpriteCollection* skin)
        : Generic::SpriteVariants<AnimationState>(skin, SpriteCurveMode::FORWARD)
    {
    }
};

} // namespace Zividuz::Animation::Curves
