/*
 * Runs the cycle the particle effects share: the constructor sets up the pools, Update advances
 * them once per game step, and three draw passes render them with the device state each needs.
 * Convection and child spawning work directly on a pool's per-particle arrays, where one index
 * means the same particle in all of them. The curves at the end turn age into colours, light and
 * sprite frames. The world passed in is kept by reference and must outlive the set.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/objects/GameObject.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicsSystem.h"

#include <cmath>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;

namespace {

Vector2 Normalized(float x, float y) { return Vector2::Normalize(Vector2(x, y)); }

} // namespace

// The Y part sets the steepest turn, since convection scales it by 1 to -1 for randoms from 0 to
// 1: 0.03 is about 1.7 degrees, 0.4 about 21.8.
const Vector2 ParticleSystemSet::flameVortexDirectionA = Normalized(1.0f, 0.03f);
const Vector2 ParticleSystemSet::flameVortexDirectionB = Normalized(1.0f, 0.06f);
const Vector2 ParticleSystemSet::flameSparkVortexDirection = Normalized(1.0f, 0.4f);
const Vector2 ParticleSystemSet::pressurizedSmokeVortexDirection = Normalized(1.0f, 0.1f);
// Convection adds these to the velocity once per call, with no time step. The positive factor
// pulls pilots along gravity; the negative ones push flames, their sparks and smoke against it.
const Vector2 ParticleSystemSet::flamePilotAcceleration = Physics::PhysicsSystem::gravity * 0.2f;
const Vector2 ParticleSystemSet::flameAcceleration = Physics::PhysicsSystem::gravity * -0.8f;
const Vector2 ParticleSystemSet::flameSparkAcceleration = Physics::PhysicsSystem::gravity * -0.4f;
const Vector2 ParticleSystemSet::pressurizedSmokeAcceleration = Physics::PhysicsSystem::gravity * -0.3f;

// lightningFlash is initialised from poolGame, so poolGame must stay declared before it in the
// class.
ParticleSystemSet::ParticleSystemSet(IParticleSetWorld& world)
    : game(world), poolGame(world.PoolGame()), random(world.Random()), tmpBodies(world.Bodies()),
      flamesSmoke(static_cast<std::size_t>(flameCount), false), lightningFlash(poolGame.Time(), 0.0f, 20.0f),
      bubbleInvDepth(static_cast<std::size_t>(bubbleCount), 0.0f)
{
    SetupBloodParticles();
    SetupWeaponParticles();
    SetupFlameParticles();
    SetupMiscParticles();
    SetupDischargeParticles();
}

std::unique_ptr<ParticleSystemSet::Pool> ParticleSystemSet::MakePool(int32_t capacity)
{
    return std::make_unique<Pool>(poolGame, game.RaycastResults(), capacity);
}

const Graphics::SpriteCollection* ParticleSystemSet::Collection(const char* name) { return &game.Sprites(name); }

// ---- step and passes ----

void ParticleSystemSet::Update()
{
    UpdateFlameParticles();
    UpdateWeaponParticles();
    UpdateBloodParticles();
    UpdateDischargeParticles();
    UpdateMiscParticles();
}

void ParticleSystemSet::DrawSmoke(IParticleSetBatches& batches)
{
    batches.SetLinearClampSampler();
    batches.BeginFastSprite();
    DrawFlameParticlesSmoke(batches);
    DrawWeaponParticlesSmoke(batches);
    batches.EndFastSprite();
    batches.SetPointClampSampler();
}

void ParticleSystemSet::Draw(IParticleSetBatches& batches)
{
    // Sets no blend state of its own and so depends on the one already active; DrawAdditive leaves
    // alpha blending behind.
    batches.BeginFastSpritePixel();
    DrawMiscParticles(batches);
    DrawWeaponParticles(batches);
    DrawBloodParticles(batches);
    batches.EndFastSpritePixel();
}

void ParticleSystemSet::DrawAdditive(IParticleSetBatches& batches)
{
    batches.SetAdditiveBlend();
    batches.BeginFastSpritePixel();
    DrawFlameParticlesAdditive(batches);
    DrawWeaponParticlesAdditive(batches);
    DrawDischargeParticles(batches);
    DrawMiscParticlesAdditive(batches);
    batches.EndFastSpritePixel();
    batches.SetAlphaBlend();
}

// ---- shared mechanisms ----

void ParticleSystemSet::ProcessConvection(Pool& system, Vector2 convectionDirection, Vector2 acceleration)
{
    const int32_t n = system.UsedParticles();
    const std::span<const float> times = system.NormalizedTimes();
    const std::span<Vector2> velocities = system.Velocities();
    const std::span<const float> randoms = system.DirectionRandoms();
    for (int32_t i = 0; i < n; ++i)
        ProcessSingleParticleConvection(convectionDirection, acceleration, times, velocities, randoms, i);
}

void ParticleSystemSet::ProcessSingleParticleConvection(Vector2 convectionDirection, Vector2 acceleration,
                                                        std::span<const float> normalizedTimes,
                                                        std::span<Vector2> velocities,
                                                        std::span<const float> directionRandoms, int32_t index)
{
    const auto i = static_cast<std::size_t>(index);
    // A random of 0 keeps the full tilt, 0.5 gives none and 1 mirrors it, so particles fan out to
    // both sides. Normalising makes the vector a pure rotation that keeps the speed.
    const Vector2 e = Vector2::Normalize(
        Vector2(convectionDirection.X, convectionDirection.Y * (1.0f - 2.0f * directionRandoms[i])));
    const Vector2 v = velocities[i];
    const Vector2 turned(v.X * e.X - v.Y * e.Y, v.Y * e.X + v.X * e.Y);
    // With v = (10, 0), e = (0.6, 0.8), age 0.5 and no acceleration, turned is (6, 8): drag takes
    // 0.1 from X and half the turn adds (-2, 4), giving (7.9, 4).
    velocities[i] = v + acceleration - 0.01f * v + normalizedTimes[i] * (turned - v);
}

bool ParticleSystemSet::SpawnChildParticles(Pool& system, int32_t index, int32_t& counter, float normalizedTime,
                                            uint64_t emitBits, int32_t soundBits, Pool* childParticles,
                                            Engine::SoundDescription birthSound, float velocityScaler)
{
    if (childParticles == nullptr || normalizedTime <= 0.15f)
        return false;
    // The mask picks the frames that emit: with 3, frames 0, 4 and 8 pass; with 0, every frame
    // does.
    if ((game.FrameCounter() & emitBits) != 0)
        return false;
    const auto i = static_cast<std::size_t>(index);
    const Vector2 position = system.Positions()[i];
    // Spreads the sounds over the parents: with soundBits 15, parent 5 is heard only when the
    // counter stands at 11. With 0, no child is skipped.
    if (birthSound && ((index + counter) & soundBits) == 0)
        PlaySound(position, 1.0f, birthSound);
    // soundBits is a mask, so the counter stays small; 0 leaves it at 0.
    counter = soundBits != 0 ? (counter + 1) % soundBits : 0;

    const Vector2 v = system.Velocities()[i] * velocityScaler;
    // A parent at rest has no "behind": its child starts where it is.
    const float length = v.Length();
    const Vector2 behind = length > 0.0f && std::isfinite(length) ? v / length : Vector2(0, 0);
    const Vector2 jitter = Engine::RandomExtensions::InsideUnitCircle(random);
    const float rotation = static_cast<float>(random.Sample()) * Engine::EngineMath::fTAU;
    // For a scaled velocity of (3, 4) the child starts at the parent's position minus (0.6, 0.8)
    // and moves at (2.1, 2.8) plus jitter. It inherits the parent's user data.
    childParticles->AddParticle(position - behind, 0.7f * v + 0.7f * jitter, rotation,
                                system.UserData()[i].Value(), 1.0f);
    return true;
}

float ParticleSystemSet::RollSmokeDice()
{
    // The state must never be 0, because xorshift would then stay there. From the initial 1 the
    // first roll makes it 270369, or about 0.00006. These rolls draw nothing from the world's
    // generator.
    flameSeed ^= flameSeed << 13;
    flameSeed ^= flameSeed >> 17;
    flameSeed ^= flameSeed << 5;
    return static_cast<float>(static_cast<double>(flameSeed) / 4294967296.0);
}

void ParticleSystemSet::PlaySound(Vector2 position, float volume, Engine::SoundDescription sound)
{
    if (Engine::ISoundSystem* sounds = game.Sounds())
        sounds->PlayOneShot(position, volume, sound);
}

void ParticleSystemSet::AddSmokePuff(Vector2 position, Vector2 velocity, Engine::GameObject* owner)
{
    const float rotation = static_cast<float>(random.Sample()) * Engine::EngineMath::fTAU;
    smoke->AddParticle(position, velocity, Vector2(1, 1), Color::White(), rotation, owner, 1.0f);
}

// ---- nested curves ----

void ParticleSystemSet::SmokeColor::ComputeForAll(Pool&, std::span<Color> property, std::span<const float>,
                                                  std::span<const float> normalizedTime, int32_t count)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const float t = normalizedTime[i];
        // Squaring holds the begin colour longer: at half the life the blend is only a quarter
        // done.
        property[i] = Color::Lerp(begin, end, t * t);
    }
}

Color ParticleSystemSet::FlamePilotLight::ColorAt(float t)
{
    // The ramps meet at their ends, so the light does not jump: c to a until 0.1, a to b until
    // 0.5, b held until 0.9, then back to c. At 0.3 the result is halfway from a to b, about (165,
    // 38, 0).
    if (t < 0.1f)
        return Color::Lerp(c, a, t * 10.0f);
    if (t < 0.5f)
        return Color::Lerp(a, b, (t - 0.1f) * 2.5f);
    if (t > 0.9f)
        return Color::Lerp(b, c, (t - 0.9f) * 10.0f);
    return b;
}

void ParticleSystemSet::FlamePilotLight::ComputeForAll(Pool& system, std::span<Color> property,
                                                       std::span<const float>, std::span<const float> normalizedTime,
                                                       int32_t count)
{
    const std::span<const Vector2> positions = system.Positions();
    // Pilots beyond the number of lights are still drawn white but shine nothing.
    const auto n = std::min(static_cast<std::size_t>(count), lights.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = Color::White();
    for (std::size_t i = 0; i < n; ++i)
        lighting.ShineLight(lights[i], positions[i], ColorAt(normalizedTime[i]));
}

void ParticleSystemSet::CasingAnimation::ComputeForAll(Pool& system, std::span<const Graphics::Sprite*> property,
                                                       std::span<const float> random,
                                                       std::span<const float> normalizedTime, int32_t count)
{
    const int32_t frames = sprites != nullptr ? sprites->Count() : 0;
    const std::span<const Vector2> velocities = system.Velocities();
    const auto n = std::min(static_cast<std::size_t>(count), animations.size());
    // Clearing first leaves no old sprite pointer in slots that get no frame, whether the
    // collection is empty or the slot lies past animations.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        property[i] = nullptr;
    if (frames <= 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        // Below a speed of about 0.32 the stored frame is left alone, which freezes the casing as
        // it lies. While moving, 8 frames, random 0.25 and age 0.5 give 60 steps, and 60 mod 8 is
        // frame 4.
        if (velocities[i].LengthSquared() > 0.1f) {
            const double turns = std::floor(10.0 * frames * (static_cast<double>(random[i]) + normalizedTime[i]));
            // Random and age lie in [0, 1], so the product is small and never negative.
            animations[i] = static_cast<int32_t>(std::fmod(turns, static_cast<double>(frames)));
        }
        // GetUnchecked relies on this clamp to keep the index inside the collection.
        const int32_t frame = std::clamp(animations[i], 0, frames - 1);
        property[i] = &sprites->GetUnchecked(static_cast<std::size_t>(frame));
    }
}

} // namespace Zividuz::Gameplay
