#pragma once
#include "Color.h"
#include "Vector2.h"
#include "animation/SpriteCurveMode.h"
#include "particles/ParticleCurve.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Particles::Curves {

using Animation::Curves::SpriteCurveMode;

// How two values of a property blend: linearly per component, to the nearest integer (halves
// to even, in single precision) for angles, and by the framework's colour interpolation.
struct Mix {
    static float Of(float x, float y, float w) { return x + (y - x) * w; }
    static Framework::Vector2 Of(Framework::Vector2 x, Framework::Vector2 y, float w)
    {
        return {x.X + (y.X - x.X) * w, x.Y + (y.Y - x.Y) * w};
    }
    static int32_t Of(int32_t x, int32_t y, float w);
    static Framework::Color Of(Framework::Color x, Framework::Color y, float w)
    {
        return Framework::Color::Lerp(x, y, w);
    }
};

// Which per-particle number weighs a blend: the normalized age or the particle's random number.
enum class MixWeight { TIME, RANDOM };

namespace Generic {

[[noreturn]] void ThrowNoBuffer(int32_t count);
[[noreturn]] void ThrowNullInner(const char* name);

// a blended with b by the weight.
template <class T, MixWeight weight>
class ValueMix : public ParticleCurve<T> {
public:
    ValueMix(T a, T b) : a(a), b(b) {}
    void ComputeForAll(CPUParticleSystem&, std::span<T> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override
    {
        const std::span<const float> w = weight == MixWeight::TIME ? normalizedTime : random;
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            property[i] = Mix::Of(a, b, w[i]);
    }
    const T a;
    const T b;
};

// Runs a into the output and b into its own buffer, then blends the two per particle. The
// buffer belongs to one pool: setting the curve on a second pool (or twice) fails, and as an
// inner curve of another it has no buffer and cannot run.
template <class T, MixWeight weight>
class CurveMix : public ParticleCurve<T> {
public:
    using Curve = std::shared_ptr<ParticleCurve<T>>;

    CurveMix(Curve a, Curve b) : a(Checked(std::move(a), "a")), b(Checked(std::move(b), "b")) {}

    void SetupBuffers(int32_t maxParticles) override
    {
        ParticleCurve<T>::AssertNull(isSetUp ? this : nullptr);
        tmpBuffer.resize(static_cast<std::size_t>(maxParticles < 0 ? 0 : maxParticles));
        isSetUp = true;
    }
    void ComputeForAll(CPUParticleSystem& system, std::span<T> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override
    {
        if (static_cast<std::size_t>(count) > tmpBuffer.size())
            ThrowNoBuffer(count);
        a->ComputeForAll(system, property, random, normalizedTime, count);
        b->ComputeForAll(system, tmpBuffer, random, normalizedTime, count);
        const std::span<const float> w = weight == MixWeight::TIME ? normalizedTime : random;
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            property[i] = Mix::Of(property[i], tmpBuffer[i], w[i]);
    }

    const Curve a;
    const Curve b;

private:
    static Curve Checked(Curve curve, const char* name)
    {
        if (!curve)
            ThrowNullInner(name);
        return curve;
    }

    std::vector<T> tmpBuffer;
    bool isSetUp = false;
};

} // namespace Generic

using LerpFloat = Generic::ValueMix<float, MixWeight::TIME>;
using LerpVector2 = Generic::ValueMix<Framework::Vector2, MixWeight::TIME>;
using LerpColor = Generic::ValueMix<Framework::Color, MixWeight::TIME>;
using RandomFloat = Generic::ValueMix<float, MixWeight::RANDOM>;
using RandomVector2 = Generic::ValueMix<Framework::Vector2, MixWeight::RANDOM>;
using RandomColor = Generic::ValueMix<Framework::Color, MixWeight::RANDOM>;
using LerpFloatCurves = Generic::CurveMix<float, MixWeight::TIME>;
using LerpVector2Curves = Generic::CurveMix<Framework::Vector2, MixWeight::TIME>;
using LerpIntCurves = Generic::CurveMix<int32_t, MixWeight::TIME>;
using LerpColorCurves = Generic::CurveMix<Framework::Color, MixWeight::TIME>;
using RandomFloatCurves = Generic::CurveMix<float, MixWeight::RANDOM>;
using RandomVector2Curves = Generic::CurveMix<Framework::Vector2, MixWeight::RANDOM>;
using RandomIntCurves = Generic::CurveMix<int32_t, MixWeight::RANDOM>;
using RandomColorCurves = Generic::CurveMix<Framework::Color, MixWeight::RANDOM>;

// An acceleration: constant − amount × velocity.
class AirResistance : public ParticleCurve<Framework::Vector2> {
public:
    AirResistance(float amount, Framework::Vector2 constant) : amount(amount), constant(constant) {}
    void ComputeForAll(CPUParticleSystem& system, std::span<Framework::Vector2> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override;
    const float amount;
    const Framework::Vector2 constant;
};

// A direction along the velocity; (1, 0) for a particle standing still.
class VelocityDirection : public ParticleCurve<Framework::Vector2> {
public:
    void ComputeForAll(CPUParticleSystem& system, std::span<Framework::Vector2> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override;
};

// A streak along the path: as long as the distance travelled beyond startDistance, at most
// scale steps of travel, in units of width pixels; its height goes from yScale to endYScale
// over the life. (0, 0) while within startDistance or standing still.
class VelocityScale : public ParticleCurve<Framework::Vector2> {
public:
    VelocityScale(float width, float scale, float startDistance, float yScale, float endYScale)
        : invWidth(1.0f / width), scale(scale), startDistance(startDistance), yScale(yScale), endYScale(endYScale)
    {
    }
    void ComputeForAll(CPUParticleSystem& system, std::span<Framework::Vector2> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override;
    const float invWidth;
    const float scale;
    const float startDistance;
    const float yScale;
    const float endYScale;
};

// A flame grows from nothing to full size early in its life (faster for larger random numbers),
// varies ±10 % per particle and stretches with the square root of its speed.
class FlameScale : public ParticleCurve<Framework::Vector2> {
public:
    FlameScale(float scaleX, float scaleY) : scaleX(scaleX), scaleY(scaleY) {}
    void ComputeForAll(CPUParticleSystem& system, std::span<Framework::Vector2> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override;
    const float scaleX;
    const float scaleY;
};

// The birth angle turned by radians over the whole life, in 1/256 turns.
class Rotation : public ParticleCurve<int32_t> {
public:
    explicit Rotation(float radians);
    void ComputeForAll(CPUParticleSystem& system, std::span<int32_t> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override;
    const int32_t rotations256;
};

using SpriteCurve = ParticleCurve<const Graphics::Sprite*>;

// Sprite curves keep every index inside the frames: a random number that rounds up to 1 takes
// the last entry, and a null or empty collection gives no sprite (the particle is not drawn).
// Collections are owned by their sheets and must outlive the curve.

// The frames played once over the life.
class SpriteAnimation : public SpriteCurve {
public:
    SpriteAnimation(const Graphics::SpriteCollection* sprites, SpriteCurveMode mode) : sprites(sprites), mode(mode) {}
    void ComputeForAll(CPUParticleSystem& system, std::span<const Graphics::Sprite*> property,
                       std::span<const float> random, std::span<const float> normalizedTime, int32_t count) override;
    const Graphics::SpriteCollection* const sprites;
    const SpriteCurveMode mode;
};

// The frames played over 1 / scale of the life; forward holds the last frame after, backward
// the first.
class SpriteAnimationScaled : public SpriteCurve {
public:
    SpriteAnimationScaled(const Graphics::SpriteCollection* sprites, SpriteCurveMode mode, float scale)
        : sprites(sprites), mode(mode), scale(scale)
    {
    }
    void ComputeForAll(CPUParticleSystem& system, std::span<const Graphics::Sprite*> property,
                       std::span<const float> random, std::span<const float> normalizedTime, int32_t count) override;
    const Graphics::SpriteCollection* const sprites;
    const SpriteCurveMode mode;
    const float scale;
};

// One fixed frame per particle, picked by its random number.
class RandomSprites : public SpriteCurve {
public:
    explicit RandomSprites(const Graphics::SpriteCollection* sprites) : sprites(sprites) {}
    void ComputeForAll(CPUParticleSystem& system, std::span<const Graphics::Sprite*> property,
                       std::span<const float> random, std::span<const float> normalizedTime, int32_t count) override;
    const Graphics::SpriteCollection* const sprites;
};

// One animation per particle, picked by its random number and played forward over the life.
class RandomSpriteCollections : public SpriteCurve {
public:
    explicit RandomSpriteCollections(std::vector<const Graphics::SpriteCollection*> sprites)
        : sprites(std::move(sprites))
    {
    }
    void ComputeForAll(CPUParticleSystem& system, std::span<const Graphics::Sprite*> property,
                       std::span<const float> random, std::span<const float> normalizedTime, int32_t count) override;
    const std::vector<const Graphics::SpriteCollection*> sprites;
};

} // namespace Zividuz::Particles::Curves
