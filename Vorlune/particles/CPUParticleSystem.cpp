/*
 * Spawns, moves, ages and draws a fixed-capacity pool of particles held as parallel arrays, with
 * the live ones packed at the front. The AddParticle and Explode calls all end in AddParticleCore,
 * which fills the slot at usedParticles and raises the birth event. Update then moves the
 * particles one step, casts rays along their paths and removes the dead. Draw advances the ages,
 * runs the curves and queues sprites or lines between the last two positions. The two halves
 * depend on each other: Update judges death and feeds its curves by ages that Draw wrote, and Draw
 * uses the lives and positions that Update wrote.
 */
#include "particles/CPUParticleSystem.h"

#include "NumericCast.h"
#include "engine/errors/ArgumentException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/Sprite.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Zividuz::Particles {

using Engine::EngineMath;
using Framework::Color;
using Framework::Vector2;

// Does not return. Installing a curve sizes its buffers for one pool's capacity, so a curve object
// belongs to a single pool.
void ThrowCurveAlreadyAssigned()
{
    throw Engine::EngineException("This curve has to be assigned to a single CPUParticleSystem");
}

ParticleGame ParticleGame::Of(Engine::GameSystem& game)
{
    // Checked here because ParticleGame takes the generator by reference and AddParticleCore draws
    // from it without a test. Physics may stay null; rays then hit nothing.
    Engine::EngineRandom* random = game.Random();
    if (random == nullptr)
        throw Engine::ArgumentException("game", "A particle pool needs a world with a random generator.");
    const Engine::IEngineTime& time = game.Engine();
    return {time, *random, game.Physics()};
}

bool ParticleGame::ProcessRaycast(const Engine::Segment& ray, Physics::CollisionMask mask, Physics::RaycastMode mode,
                                  std::vector<Physics::RaycastResult>& results) const
{
    // A caster given by the caller wins over the physics world. Each constructor sets just one of
    // the two pointers, and the physics one may itself be null.
    if (raycaster != nullptr)
        return raycaster->ProcessRaycast(ray, mask, mode, results, false);
    if (physics != nullptr)
        return physics->ProcessRaycast(ray, mask, mode, results, false);
    return false;
}

ParticleBatches ParticleBatches::Of(Graphics::BatchManager& batches)
{
    // The fraction is copied at this moment while the pixel batch is only pointed to, so build
    // this afresh for a frame and don't keep it beyond the batch manager.
    return {batches.lerp, &batches.Pixels()};
}

namespace {

int32_t CheckedCapacity(int32_t max)
{
    // Runs in the initialiser list, before the constructor casts the value to size_t, where a
    // negative number would become a huge array length. Zero passes and gives a pool that ignores
    // all spawns.
    if (max < 0)
        throw Engine::ArgumentOutOfRangeException("max", "A particle pool's capacity cannot be negative: " +
                                                             std::to_string(max) + ".");
    return max;
}

// The low 8 bits of the angle in 1/256 turns; NaN and angles beyond the 32-bit range give 0
// (the low bits of the lowest 32-bit integer).
int32_t RotationTo256(float radians)
{
    // The cast drops the fraction and the mask wraps the rest into 0 to 255, so negative angles
    // work too: -64 (a quarter turn backwards) & 255 = 192, which is three quarters forwards.
    const std::optional<int32_t> turns = Framework::CheckedCast<int32_t>(static_cast<double>(radians) * EngineMath::RadTo256);
    return turns ? (*turns & 255) : 0;
}

// Age over life, kept inside [0, 1]; an undefined ratio (0 / 0, a NaN life) counts as the end.
float NormalizedTime(uint32_t ticks, float life)
{
    // One tick is 1e-7 seconds: 5,000,000 ticks of a 2 second life give 0.5 / 2 = 0.25. A zero
    // life with some age divides to infinity and ends at 1, while a negative life gives 0.
    const double x = static_cast<double>(static_cast<float>(ticks)) * 1e-7 / static_cast<double>(life);
    return static_cast<float>(x >= 1.0 ? 1.0 : (x > 0.0 ? x : (x <= 0.0 ? 0.0 : 1.0)));
}

uint32_t AgeStep(int64_t scaledDeltaTicks)
{
    // A clock running backwards adds no age, and a long stall adds at most 20,000,000 ticks, which
    // is 2 seconds. The clamp also makes the narrowing to 32 bits lossless.
    return static_cast<uint32_t>(std::clamp<int64_t>(scaledDeltaTicks, 0, CPUParticleSystem::maxAllowedDeltaTicks));
}

uint8_t Modulate(uint8_t inherent, uint8_t curve)
{
    // Adding 1 to the curve value lets a shift replace a division by 255 and keeps both ends
    // exact: 255 returns the inherent value unchanged and 0 gives 0. In between, 128 with 127
    // gives 128 * 128 >> 8 = 64.
    return static_cast<uint8_t>((static_cast<uint32_t>(inherent) * (static_cast<uint32_t>(curve) + 1u)) >> 8);
}

} // namespace

CPUParticleSystem::CPUParticleSystem(Engine::GameSystem& system, std::vector<Physics::RaycastResult>& raycastResults,
                                     int32_t max)
    : CPUParticleSystem(ParticleGame::Of(system), raycastResults, max)
{
}

CPUParticleSystem::CPUParticleSystem(const ParticleGame& game, std::vector<Physics::RaycastResult>& raycastResults,
                                     int32_t max)
    : game(game), tmpRaycast(raycastResults), maxParticles(CheckedCapacity(max))
{
    const auto n = static_cast<std::size_t>(maxParticles);
    userData.resize(n);
    inherentColors.resize(n);
    rotations.resize(n);
    positions.resize(n);
    oldPositions.resize(n);
    directions.resize(n);
    velocities.resize(n);
    scale.resize(n);
    accelerations.resize(n);
    lives.resize(n);
    animations.resize(n);
    startPositions.resize(n);
    lifeMultipliers.resize(n);
    ticks.resize(n);
    normalizedTimes.resize(n);
    bounceTimeOffsets.resize(n);
    for (auto* randoms : {&rotationRandoms, &colorRandoms, &scaleRandoms, &accelerationRandoms, &lifeRandoms,
                          &velocityRandoms, &directionRandoms, &animationRandoms})
        randoms->resize(n);
    tmpColors.resize(n);
    tmpRotations.resize(n);

    // Installing a curve passes maxParticles to its SetupBuffers, so the capacity must be set by
    // now. The constant life of 1 makes a particle's lifeMul its life in seconds.
    SetColorCurve(std::make_shared<Curves::Constant<Color>>(Color::White()));
    SetScaleCurve(std::make_shared<Curves::Constant<Vector2>>(Vector2(1, 1)));
    SetLifeCurve(std::make_shared<Curves::Constant<float>>(1.0f));
}

// ---- spawning ----

void CPUParticleSystem::AddParticleAutoAngle(Vector2 position, Vector2 velocity, Engine::GameObject* user, float lifeMul)
{
    // The angle is taken from the velocity once, at birth. Later changes of velocity don't turn
    // the particle unless a direction or rotation curve does.
    AddParticleCore(position, velocity, Vector2(1, 1), Color::White(), EngineMath::ApproxAtan2(velocity.Y, velocity.X),
                    user, lifeMul);
}

void CPUParticleSystem::AddParticleAutoAngle(Vector2 position, Vector2 velocity, Color color, Engine::GameObject* user,
                                             float lifeMul)
{
    AddParticleCore(position, velocity, Vector2(1, 1), color, EngineMath::ApproxAtan2(velocity.Y, velocity.X), user,
                    lifeMul);
}

void CPUParticleSystem::AddParticle(Vector2 position, Vector2 velocity, float rotation, Engine::GameObject* user,
                                    float lifeMul)
{
    AddParticleCore(position, velocity, Vector2(1, 1), Color::White(), rotation, user, lifeMul);
}

void CPUParticleSystem::AddParticle(Vector2 position, Vector2 velocity, Color color, float rotation,
                                    Engine::GameObject* user, float lifeMul)
{
    AddParticleCore(position, velocity, Vector2(1, 1), color, rotation, user, lifeMul);
}

void CPUParticleSystem::AddParticle(Vector2 position, Vector2 velocity, Vector2 particleScale, Color color,
                                    float rotation, Engine::GameObject* user, float lifeMul)
{
    AddParticleCore(position, velocity, particleScale, color, rotation, user, lifeMul);
}

void CPUParticleSystem::AddParticleCore(Vector2 position, Vector2 velocity, Vector2 particleScale, Color color,
                                        float rotation, Engine::GameObject* user, float lifeMul)
{
    // A full pool returns before any random draw here, so an ignored particle doesn't advance the
    // generator in this method.
    if (usedParticles >= maxParticles)
        return;
    const auto i = static_cast<std::size_t>(usedParticles);
    userData[i] = Engine::Handle<>(user);
    lifeMultipliers[i] = lifeMul;
    // Slots are reused after removals and still hold an earlier particle's values, so a property
    // not written here would carry over to the new particle.
    startPositions[i] = position;
    animations[i] = nullptr;

    // The order of the draws is part of every seeded sequence.
    Engine::EngineRandom& random = game.Random();
    lifeRandoms[i] = static_cast<float>(random.Sample());
    colorRandoms[i] = static_cast<float>(random.Sample());
    scaleRandoms[i] = static_cast<float>(random.Sample());
    velocityRandoms[i] = static_cast<float>(random.Sample());
    animationRandoms[i] = static_cast<float>(random.Sample());
    directionRandoms[i] = static_cast<float>(random.Sample());

    inherentColors[i] = color;
    rotations[i] = RotationTo256(rotation);

    // The life is worked out at once for this single particle, through one-element buffers at time
    // 0, so that birth callbacks and a Draw before the next Update find a usable value. With
    // lifeMul 2 and a curve result of 0.5 the life is 1 second; without a curve the preset 1
    // leaves lifeMul alone.
    tmpLifeRandom[0] = lifeRandoms[i];
    tmpNormalizedTime[0] = 0.0f;
    tmpLife[0] = 1.0f;
    if (lifeCurve)
        lifeCurve->ComputeForAll(*this, std::span<float>(tmpLife), std::span<const float>(tmpLifeRandom),
                                 std::span<const float>(tmpNormalizedTime), 1);
    lives[i] = lifeMul * tmpLife[0];

    ticks[i] = 0;
    normalizedTimes[i] = 0.0f;
    bounceTimeOffsets[i] = 0.0f;
    positions[i] = position;
    // Equal old and new positions keep the particle still under interpolation until its first
    // Update.
    oldPositions[i] = position;
    velocities[i] = velocity;
    scale[i] = particleScale;
    accelerations[i] = Vector2(0, 0);
    directions[i] = Vector2(1, 0);

    // Counted before the event is raised, so the index is already live and a birth callback may
    // pass it to KillParticle or RemoveParticle, or adjust its array entries.
    ++usedParticles;
    onBirth.Raise(static_cast<int32_t>(i));
}

void CPUParticleSystem::Explode(Vector2 position, int32_t amount, float velocityRandom, Vector2 velocityOffset,
                                float lifeMul, float angleRandom)
{
    Explode(position, amount, velocityRandom, velocityOffset, Color::White(), lifeMul, angleRandom);
}

void CPUParticleSystem::Explode(Vector2 position, int32_t amount, float velocityRandom, Vector2 velocityOffset,
                                Color color, float lifeMul, float angleRandom)
{
    Engine::EngineRandom& random = game.Random();
    for (int32_t k = 0; k < amount; ++k) {
        // The offset is added only at the spawn call below, so the angle follows the burst
        // direction and ignores velocityOffset. These draws happen even when the pool is full, so
        // a full pool still advances the generator.
        const Vector2 v = Engine::RandomExtensions::InsideUnitCircle(random) * velocityRandom;
        float spread = 0.0f;
        // angleRandom blends from facing along the motion (0) to a random heading (1 or more,
        // where the base angle stays 0). With angleRandom 0.5 and u = 0.75 the spread is half of
        // pi / 2, so pi / 4. At 0 or below nothing is drawn, which changes the seeded sequence
        // that follows.
        if (angleRandom > 0.0f) {
            const auto u = static_cast<float>(static_cast<double>(random.InternalSample()) * 4.656612875245797e-10);
            spread = (u * EngineMath::fTAU - EngineMath::fPI) * angleRandom;
        }
        float angle = 0.0f;
        if (angleRandom < 1.0f)
            angle = EngineMath::ApproxAtan2(v.Y, v.X);
        AddParticleCore(position, v + velocityOffset, Vector2(1, 1), color, angle + spread, nullptr, lifeMul);
    }
}

// ---- stepping ----

void CPUParticleSystem::Update()
{
    if (usedParticles == 0)
        return;
    const auto n = static_cast<std::size_t>(usedParticles);
    // Must come before the move: Draw interpolates from these positions, and CastRays uses them as
    // the start of each ray.
    std::copy_n(positions.begin(), n, oldPositions.begin());
    if (lifeCurve)
        lifeCurve->ComputeForAll(*this, lives, lifeRandoms, normalizedTimes, usedParticles);
    if (accelerationCurve)
        accelerationCurve->ComputeForAll(*this, accelerations, accelerationRandoms, normalizedTimes, usedParticles);
    const bool hasLifeCurve = lifeCurve != nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        // The life is rebuilt from scratch in each step. Without a curve the factor is 1 and not
        // the stored life, otherwise the multiplier would compound from step to step.
        lives[i] = (hasLifeCurve ? lives[i] : 1.0f) * lifeMultipliers[i];
        // Velocity changes first and the new velocity moves the particle. No time delta is
        // involved, so velocities are in units per step and accelerations in units per step
        // squared.
        velocities[i] += accelerations[i];
        positions[i] += velocities[i];
    }

    // Casting sits between the move and the removal pass, so a particle killed by a ray callback
    // is gone by the end of the same Update. Without listeners the casts are skipped altogether.
    if (raycastMask != Physics::CollisionMask::NONE && onRaycast.HasCallbacks())
        CastRays();

    // A killed particle goes whatever its life: a life past the kill marker's age would
    // otherwise keep it.
    for (int32_t i = 0; i < usedParticles;) {
        const auto k = static_cast<std::size_t>(i);
        // RemoveParticle moves the last live particle into this index, so the index advances only
        // when nothing was removed; otherwise the moved particle would go unchecked. The bound is
        // read again each time because removals and callbacks change it.
        if (ticks[k] >= killedTicks || static_cast<double>(ticks[k]) * 1e-7 >= static_cast<double>(lives[k]))
            RemoveParticle(i);
        else
            ++i;
    }
}

void CPUParticleSystem::CastRays()
{
    // The list is shared with the rest of the world and may hold someone else's hits. It is
    // emptied here and again after each cast, so a callback sees only its own particle's results
    // and must copy what it wants to keep.
    tmpRaycast.clear();
    for (int32_t i = 0; i < usedParticles; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vector2 d = positions[k] - oldPositions[k];
        // A particle that did not move has no direction to cast along.
        if (d.X == 0.0f && d.Y == 0.0f)
            continue;
        // The ray reaches 5 percent past the new position: a move of 10 units casts 10.5, so a
        // surface just beyond the end point is reported already in this step.
        const Engine::Segment ray(oldPositions[k], positions[k] + 0.05f * d);
        if (game.ProcessRaycast(ray, raycastMask, raycastMode, tmpRaycast))
            onRaycast.Raise(i, tmpRaycast);
        tmpRaycast.clear();
    }
}

void CPUParticleSystem::Draw(Graphics::BatchManager& batches)
{
    Draw(ParticleBatches::Of(batches));
}

void CPUParticleSystem::Draw(const ParticleBatches& batches)
{
    if (usedParticles == 0)
        return;
    const auto n = static_cast<std::size_t>(usedParticles);
    // One step for the whole pool, from the scaled frame time. Ages advance only here, so a pool
    // that is updated but not drawn doesn't grow older.
    const uint32_t step = AgeStep(game.Time().ScaledDeltaTimeTicks());
    for (std::size_t i = 0; i < n; ++i) {
        // Saturates: a wrapped age would make an old particle young again.
        const uint32_t aged = ticks[i] + step;
        // Unsigned addition wraps on overflow, and a wrapped sum is always smaller than the step
        // that was added, which is what the test detects.
        ticks[i] = aged < step ? UINT32_MAX : aged;
        normalizedTimes[i] = NormalizedTime(ticks[i], lives[i]);
    }

    std::span<const Color> colors = std::span<const Color>(inherentColors).first(n);
    if (colorCurve) {
        // The curve writes to a scratch array, because modulating inherentColors in place would
        // darken the particles further with every frame.
        colorCurve->ComputeForAll(*this, tmpColors, colorRandoms, normalizedTimes, usedParticles);
        for (std::size_t i = 0; i < n; ++i) {
            const Color a = inherentColors[i];
            Color& c = tmpColors[i];
            c.R = Modulate(a.R, c.R);
            c.G = Modulate(a.G, c.G);
            c.B = Modulate(a.B, c.B);
            c.A = Modulate(a.A, c.A);
        }
        colors = std::span<const Color>(tmpColors).first(n);
    }

    const auto& cosTable = EngineMath::CosTable();
    const auto& sinTable = EngineMath::SinTable();
    // The first source present wins: direction curve, then rotation curve, then the rotation given
    // at birth. All three leave a vector in directions, where X serves as the cosine and Y as the
    // sine for the drawing below.
    if (directionCurve) {
        directionCurve->ComputeForAll(*this, directions, directionRandoms, normalizedTimes, usedParticles);
    } else if (rotationCurve) {
        rotationCurve->ComputeForAll(*this, tmpRotations, rotationRandoms, normalizedTimes, usedParticles);
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = static_cast<std::size_t>(static_cast<uint32_t>(tmpRotations[i]) & 255u);
            directions[i] = Vector2(cosTable[a], sinTable[a]);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = static_cast<std::size_t>(static_cast<uint32_t>(rotations[i]) & 255u);
            directions[i] = Vector2(cosTable[a], sinTable[a]);
        }
    }

    // The curve gets the scale array itself as its output, not a scratch copy as for colours. To
    // draw with the scale passed at spawning, set the scale curve to null.
    if (scaleCurve)
        scaleCurve->ComputeForAll(*this, scale, scaleRandoms, normalizedTimes, usedParticles);

    if (animationCurve) {
        animationCurve->ComputeForAll(*this, animations, animationRandoms, normalizedTimes, usedParticles);
        DrawSprites(batches, colors);
    } else {
        DrawLines(batches, colors);
    }
}

void CPUParticleSystem::DrawSprites(const ParticleBatches& batches, std::span<const Color> colors)
{
    const float lerp = batches.lerp;
    const auto n = static_cast<std::size_t>(usedParticles);
    for (std::size_t i = 0; i < n; ++i) {
        const Sprite* sprite = animations[i];
        // A curve may yield no sprite (an empty collection, a script's curve): nothing to draw.
        if (sprite == nullptr)
            continue;
        if (sprite->spriteSheet == nullptr)
            throw Engine::EngineException("The sprite has no sprite sheet to draw through.");
        Graphics::FastSpriteBatch::SpriteSheet& sheet = *sprite->spriteSheet;
        const Vector2 old = oldPositions[i];
        // Draws between the last two steps: from x = 10 to x = 20 with lerp 0.25 the particle
        // appears at 12.5. Only the drawn point is interpolated; the stored positions stay as they
        // are.
        const Vector2 p = old + (positions[i] - old) * lerp;
        const Engine::FloatRect& rect = sprite->floatRect;
        const Vector2 pivot = sprite->pivot;
        const float w = scale[i].X * rect.size.X;
        const float h = scale[i].Y * rect.size.Y;
        // Corner offsets are measured from the pivot, given as a fraction of the size, so that the
        // quad turns about it. A pivot of 0.5 and a width of 10 give -5 and 5.
        const float left = -pivot.X * w;
        const float right = (1.0f - pivot.X) * w;
        const float top = -pivot.Y * h;
        const float bottom = (1.0f - pivot.Y) * h;
        const float c = directions[i].X;
        const float s = directions[i].Y;
        // Rotates an offset by the direction and moves it to p. The direction is not normalised,
        // so a direction curve with vectors longer than 1 also enlarges the sprite.
        auto corner = [&](float x, float y) { return Vector2(p.X + (x * c - y * s), p.Y + (x * s + y * c)); };
        // Turns the sheet rectangle into texture coordinates. With a texel width of 1/256, a
        // rectangle at x = 64 that is 32 wide runs from 0.25 to 0.375.
        const float uL = rect.position.X * sheet.TexelWidth();
        const float vT = rect.position.Y * sheet.TexelHeight();
        const float uR = rect.size.X * sheet.TexelWidth() + uL;
        const float vB = rect.size.Y * sheet.TexelHeight() + vT;
        sheet.DrawQuad(corner(left, top), corner(right, top), corner(right, bottom), corner(left, bottom), uL, vT, uR,
                       vB, colors[i]);
    }
}

void CPUParticleSystem::DrawLines(const ParticleBatches& batches, std::span<const Color> colors)
{
    // Tested here and not in Draw, since a pool with an animation curve never touches the pixel
    // batch and may be drawn without one.
    if (batches.pixels == nullptr)
        throw Engine::ArgumentException("batches", "Line particles are drawn through a pixel batch; none was given.");
    Graphics::PixelBatch& pixels = *batches.pixels;
    const float lerp = batches.lerp;
    const auto n = static_cast<std::size_t>(usedParticles);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 old = oldPositions[i];
        const Vector2 p = old + (positions[i] - old) * lerp;
        // The line trails from the particle back against its direction, with scale X as its
        // length; scale Y plays no part. At (100, 50) with direction (1, 0) and scale 8 it ends at
        // (92, 50).
        pixels.PutLine(p, p - directions[i] * scale[i].X, colors[i]);
    }
}

// ---- removal ----

void CPUParticleSystem::CheckIndex(int32_t index, const char* operation) const
{
    // Slots past the live range exist in the arrays but hold leftovers, so the test is against
    // usedParticles and not the capacity.
    if (index < 0 || index >= usedParticles)
        throw Engine::ArgumentOutOfRangeException(
            "index", std::string(operation) + ": particle index " + std::to_string(index) +
                         " is not a live particle (the pool has " + std::to_string(usedParticles) + ").");
}

void CPUParticleSystem::KillParticle(int32_t index)
{
    CheckIndex(index, "KillParticle");
    // Only marks the particle. Nothing is moved, so the other indices stay valid, which makes this
    // the way to end a particle inside a loop or a ray callback. OnDie is raised later, by the
    // removal pass.
    ticks[static_cast<std::size_t>(index)] = killedTicks;
}

void CPUParticleSystem::RemoveParticle(int32_t index)
{
    CheckIndex(index, "RemoveParticle");
    // Raised before anything is changed, so the callback can still read the dying particle's data
    // at this index.
    onDie.Raise(index);
    // A death callback that cleared the pool has dropped this particle already.
    if (index >= usedParticles)
        return;
    const auto i = static_cast<std::size_t>(index);
    // Emptied before the swap, so the slot that leaves the live range keeps no handle or sprite of
    // the dead particle.
    userData[i] = Engine::Handle<>();
    animations[i] = nullptr;
    // Lowered first, so that the new count is also the index of the last live particle. With 5
    // live and index 1 removed, slots 1 and 4 trade places and 0 to 3 stay live; removing the last
    // one swaps it with itself.
    --usedParticles;
    const auto last = static_cast<std::size_t>(usedParticles);
    // All per-particle arrays must move together, or a particle would mix its data with another's.
    // A new array needs a line here as well as in the constructor and AddParticleCore. tmpColors
    // and tmpRotations are left out because Draw refills them before use.
    std::swap(userData[i], userData[last]);
    std::swap(inherentColors[i], inherentColors[last]);
    std::swap(rotations[i], rotations[last]);
    std::swap(positions[i], positions[last]);
    std::swap(oldPositions[i], oldPositions[last]);
    std::swap(directions[i], directions[last]);
    std::swap(velocities[i], velocities[last]);
    std::swap(scale[i], scale[last]);
    std::swap(accelerations[i], accelerations[last]);
    std::swap(lives[i], lives[last]);
    std::swap(animations[i], animations[last]);
    std::swap(startPositions[i], startPositions[last]);
    std::swap(lifeMultipliers[i], lifeMultipliers[last]);
    std::swap(ticks[i], ticks[last]);
    std::swap(normalizedTimes[i], normalizedTimes[last]);
    std::swap(bounceTimeOffsets[i], bounceTimeOffsets[last]);
    std::swap(rotationRandoms[i], rotationRandoms[last]);
    std::swap(colorRandoms[i], colorRandoms[last]);
    std::swap(scaleRandoms[i], scaleRandoms[last]);
    std::swap(accelerationRandoms[i], accelerationRandoms[last]);
    std::swap(lifeRandoms[i], lifeRandoms[last]);
    std::swap(velocityRandoms[i], velocityRandoms[last]);
    std::swap(directionRandoms[i], directionRandoms[last]);
    std::swap(animationRandoms[i], animationRandoms[last]);
}

void CPUParticleSystem::Clear()
{
    // Only the handles are emptied. The other arrays keep old values beyond the live range until
    // AddParticleCore reuses the slots.
    for (std::size_t i = 0; i < static_cast<std::size_t>(usedParticles); ++i)
        userData[i] = Engine::Handle<>();
    usedParticles = 0;
}

} // namespace Zividuz::Particles
