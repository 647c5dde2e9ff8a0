/*
 * Turns a time or random value into one frame of a sprite collection. The pickers treat a null
 * collection as having no frames and return null when there are none. AtTime and AtRandom hold the
 * index at the end frames, while Looping and InRow use the collection's wrapping index.
 */
#include "animation/SpriteCurves.h"

#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>

namespace Zividuz::Animation::Curves {

namespace {

using Graphics::Sprite;
using Graphics::SpriteCollection;

int32_t FrameCount(const SpriteCollection* skin)
{
    return skin == nullptr ? 0 : skin->Count();
}

// Needs n of at least 1, or the clamp bounds would cross. With 8 frames, x = 0.5 gives frame 4,
// and x = 1 gives 8, which is held at 7.
const Sprite* Clamped(const SpriteCollection& skin, int32_t n, float x)
{
    const auto i = Framework::SaturatingCast<int64_t>(static_cast<float>(n) * x);
    return &skin.GetUnchecked(static_cast<size_t>(std::clamp<int64_t>(i, 0, n - 1)));
}

} // namespace

const Sprite* SpriteFrames::First(const SpriteCollection* skin)
{
    return FrameCount(skin) > 0 ? &skin->GetUnchecked(0) : nullptr;
}

const Sprite* SpriteFrames::AtTime(const SpriteCollection* skin, SpriteCurveMode mode, float x)
{
    const int32_t n = FrameCount(skin);
    if (n <= 0)
        return nullptr;
    return Clamped(*skin, n, mode == SpriteCurveMode::BACKWARD ? 1.0f - x : x);
}

const Sprite* SpriteFrames::AtRandom(const SpriteCollection* skin, float random)
{
    const int32_t n = FrameCount(skin);
    return n > 0 ? Clamped(*skin, n, random) : nullptr;
}

const Sprite* SpriteFrames::Looping(const SpriteCollection* skin, SpriteCurveMode mode, float t)
{
    const int32_t n = FrameCount(skin);
    if (n <= 0)
        return nullptr;
    const float x = mode == SpriteCurveMode::BACKWARD ? 1.0f - t : t;
    return &(*skin)[Framework::SaturatingCast<int64_t>(static_cast<float>(n) * x)];
}

const Sprite* SpriteFrames::InRow(const SpriteCollection* skin, SpriteCurveMode mode, float t, float random,
                                  float invRowStride, int32_t rowStride)
{
    const int32_t n = FrameCount(skin);
    if (n <= 0)
        return nullptr;
    const float x = mode == SpriteCurveMode::BACKWARD ? 1.0f - t : t;
    const auto row = Framework::SaturatingCast<int32_t>(invRowStride * static_cast<float>(n) * random);
    // The column stops at the row's last frame, so x = 1 doesn't spill into the next row. With 32
    // frames in rows of 8, random 0.6 picks row 2 and x = 0.5 column 4, which is frame 20.
    const int64_t inRow = std::min<int64_t>(Framework::SaturatingCast<int32_t>(static_cast<float>(rowStride) * x),
                                            static_cast<int64_t>(rowStride) - 1);
    return &(*skin)[static_cast<int64_t>(rowStride) * row + inRow];
}

} // namespace Zividuz::Animation::Curves
