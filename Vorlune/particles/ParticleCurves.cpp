/*
 * Fills particle properties in bulk: each ComputeForAll here writes elements 0 to count - 1 of
 * property, taking element i from the matching entries of its inputs. The motion curves fetch the
 * velocities, positions or birth angles from the pool passed as system, while the sprite curves
 * work from the random numbers and ages alone. Those numbers become frame indexes through
 * SpriteFrames or the local Index helper. Nothing checks the input lengths, so the caller must
 * supply arrays of at least count entries.
 */
#include "particles/ParticleCurves.h"

#include "NumericCast.h"
#include "animation/SpriteCurves.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Particles::Curves {

using Framework::Vector2;
using Graphics::Sprite;
using Graphics::SpriteCollection;

// With the default rounding mode, 0 to 5 at w = 0.5 blends to 2.5 and gives 2, while 0 to 3 blends
// to 1.5 and also gives 2.
int32_t Mix::Of(int32_t x, int32_t y, float w)
{
    // Both ends become float before the subtraction, so y - x cannot overflow an integer; beyond
    // 2^24 the conversion loses the lowest digits.
    const float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * w;
    return Framework::SaturatingCast<int32_t>(std::nearbyint(static_cast<double>(v)));
}

namespace Generic {

// CurveMix calls this before running either inner curve, so property is still untouched when it
// throws.
void ThrowNoBuffer(int32_t count)
{
    throw Engine::EngineException("A curve blending two curves has no buffer for " + std::to_string(count) +
                                  " particles: it runs only as the curve of the one pool it was set on.");
}

// Thrown while CurveMix initializes its members, so a mix with a null curve never finishes
// construction.
void ThrowNullInner(const char* name)
{
    throw Engine::ArgumentException(name, "A curve blending two curves needs both curves; '" + std::string(name) +
                                              "' is null.");
}

} // namespace Generic

// With amount 0.1, constant (0, 1) and velocity (10, 0) the result is (-1, 1). It reaches zero
// where velocity equals constant / amount, the speed a particle settles towards for a positive
// amount.
void AirResistance::ComputeForAll(CPUParticleSystem& system, std::span<Vector2> property, std::span<const float>,
                                  std::span<const float>, int32_t count)
{
    const std::span<const Vector2> velocities = system.Velocities();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Vector2(constant.X - amount * velocities[i].X, constant.Y - amount * velocities[i].Y);
}

void VelocityDirection::ComputeForAll(CPUParticleSystem& system, std::span<Vector2> property, std::span<const float>,
                                      std::span<const float>, int32_t count)
{
    const std::span<const Vector2> velocities = system.Velocities();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Engine::VorluneVector2Extensions::SafeNormalize(velocities[i]);
}

// For width 8, scale 2 and startDistance 10, a particle 50 from its start at speed 5 has d = 40
// and a limit of 10, so its X scale is 10 / 8 = 1.25.
void VelocityScale::ComputeForAll(CPUParticleSystem& system, std::span<Vector2> property, std::span<const float>,
                                  std::span<const float> normalizedTime, int32_t count)
{
    const std::span<const Vector2> positions = system.Positions();
    const std::span<const Vector2> startPositions = system.StartPositions();
    const std::span<const Vector2> velocities = system.Velocities();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        // This is the straight line from the birth position, not the length of the path, so a
        // particle that curves back shrinks its streak again.
        const float d = (positions[i] - startPositions[i]).Length() - startDistance;
        const float v = velocities[i].Length();
        // Without the speed test a stopped particle would keep a nonzero height at zero width. A
        // NaN distance or speed also fails the test and gives (0, 0).
        if (v > 0.0f && d > 0.0f)
            property[i] = Vector2(std::min(d, v * scale) * invWidth, yScale + (endYScale - yScale) * normalizedTime[i]);
        else
            property[i] = Vector2(0.0f, 0.0f);
    }
}

void FlameScale::ComputeForAll(CPUParticleSystem& system, std::span<Vector2> property, std::span<const float> random,
                               std::span<const float> normalizedTime, int32_t count)
{
    const std::span<const Vector2> velocities = system.Velocities();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const float r = random[i];
        // Full size is reached at age 1 / (10 * (r + 0.5)): 0.2 for r = 0 and 0.1 for r = 0.5.
        const float ramp = std::min(1.0f, normalizedTime[i] * 10.0f * (r + 0.5f));
        const float e = r * 0.2f + 0.9f;
        // A particle at rest has zero width whatever its ramp, because speed enters X as a factor.
        property[i] = Vector2(std::sqrt(velocities[i].Length()) * ramp * scaleX * e, e * scaleY * ramp);
    }
}

// The fraction is dropped once, here: 1 radian is about 40.7 units and is stored as 40.
Rotation::Rotation(float radians)
    : rotations256(Framework::SaturatingCast<int32_t>(static_cast<double>(radians) * Engine::EngineMath::RadTo256))
{
}

void Rotation::ComputeForAll(CPUParticleSystem& system, std::span<int32_t> property, std::span<const float>,
                             std::span<const float> normalizedTime, int32_t count)
{
    const std::span<const int32_t> rotations = system.Rotations();
    const auto turn = static_cast<float>(rotations256);
    // The angle is computed afresh from the birth angle, so nothing accumulates between calls:
    // birth angle 64 with a turn of 40 gives 84 at half the life.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Framework::SaturatingCast<int32_t>(static_cast<float>(rotations[i]) + turn * normalizedTime[i]);
}

namespace {

using Frames = Animation::Curves::SpriteFrames;

// Counting null as 0 lets the caller cover null and empty collections with one test.
int32_t FrameCount(const SpriteCollection* sprites)
{
    return sprites == nullptr ? 0 : sprites->Count();
}

// trunc(x) kept inside [0, n).
std::size_t Index(float x, int32_t n)
{
    // n must be at least 1, since for 0 the upper bound would be -1, below the lower one.
    // Index(4.0, 4) gives 3 and a negative x gives 0.
    return static_cast<std::size_t>(std::clamp<int64_t>(Framework::SaturatingCast<int64_t>(x), 0, n - 1));
}

} // namespace

void SpriteAnimation::ComputeForAll(CPUParticleSystem&, std::span<const Sprite*> property, std::span<const float>,
                                    std::span<const float> normalizedTime, int32_t count)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Frames::AtTime(sprites, mode, normalizedTime[i]);
}

void SpriteAnimationScaled::ComputeForAll(CPUParticleSystem&, std::span<const Sprite*> property,
                                          std::span<const float>, std::span<const float> normalizedTime, int32_t count)
{
    const int32_t n = FrameCount(sprites);
    const auto fn = static_cast<float>(n);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        // The test sits inside the loop so that every slot up to count is overwritten with null
        // and no sprite from an earlier pass remains.
        if (n <= 0) {
            property[i] = nullptr;
            continue;
        }
        const float t = normalizedTime[i];
        // With 4 frames and scale 2, age 0.25 gives x = 2 in both directions. From age 0.5 on,
        // forward reaches 4 or more and backward 0 or less, which Index holds at frames 3 and 0. A
        // mode other than BACKWARD plays forward.
        const float x = mode == SpriteCurveMode::BACKWARD ? (1.0f - scale * t) * fn : scale * fn * t;
        property[i] = &sprites->GetUnchecked(Index(x, n));
    }
}

// The age is ignored, so a particle keeps its frame for as long as its random number stays the
// same.
void RandomSprites::ComputeForAll(CPUParticleSystem&, std::span<const Sprite*> property, std::span<const float> random,
                                  std::span<const float>, int32_t count)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Frames::AtRandom(sprites, random[i]);
}

void RandomSpriteCollections::ComputeForAll(CPUParticleSystem&, std::span<const Sprite*> property,
                                            std::span<const float> random, std::span<const float> normalizedTime,
                                            int32_t count)
{
    // The cap keeps the narrowing to int32_t in range.
    const auto n = static_cast<int32_t>(std::min<std::size_t>(sprites.size(), INT32_MAX));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (n == 0) {
            property[i] = nullptr;
            continue;
        }
        // With 3 collections, 0.5 gives 1.5 and picks entry 1, while 1.0 gives 3 and is held at
        // entry 2.
        const SpriteCollection* c = sprites[Index(static_cast<float>(n) * random[i], n)];
        property[i] = Frames::AtTime(c, SpriteCurveMode::FORWARD, normalizedTime[i]);
    }
}

} // namespace Zividuz::Particles::Curves
