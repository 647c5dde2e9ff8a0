/*
 * Maps a material to its footstep and bullet impact sounds and to the particles thrown up by a
 * contact or a bullet. The constructor looks up both sounds for each material index, and the Play
 * methods fetch them from those arrays and play them at a position. The Spawn methods ask the
 * world for its particle pools on each call and do nothing without them; the material then picks
 * pool, count and colour.
 */
#include "materials/MaterialSystem.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Engine::Materials {

namespace {

using Framework::Color;
using Framework::Vector2;
using Scene::MaterialType;

// Rows are indexed by the numeric value of MaterialType, so their order must follow the enum. The
// first path is the footstep, the second the bullet impact.
constexpr std::array<std::pair<const char*, const char*>, MaterialSystem::materialCount> soundPaths{{
    {"sounds/humans/steps/concrete_step", "sounds/bullet_impacts/bullet_impact_concrete"},
    {"sounds/humans/steps/dirt_step", "sounds/bullet_impacts/bullet_impact_dirt"},
    {"sounds/humans/steps/metal_step", "sounds/bullet_impacts/bullet_impact_metal"},
    {"sounds/humans/steps/wet_step", "sounds/bullet_impacts/bullet_impact_wet"},
    {"sounds/humans/steps/dirt_step", "sounds/bullet_impacts/bullet_impact_bush_dry"},
    {"sounds/humans/steps/wet_step", "sounds/bullet_impacts/bullet_impact_bush_wet"},
    {"sounds/humans/steps/wood_step", "sounds/bullet_impacts/bullet_impact_wood"},
    {"sounds/humans/steps/blood_step", "sounds/bullet_impacts/bullet_impact_blood"},
    {"sounds/humans/steps/blood_step", "sounds/bullet_impacts/bullet_impact_monster"},
    {"sounds/humans/steps/glass_step", "sounds/bullet_impacts/bullet_impact_glass"},
}};

// Returned by reference for a material outside the table, so it has to outlive the call.
const SoundDescription noSound{};

int32_t Index(MaterialType material)
{
    return static_cast<int32_t>(material);
}

float R(EngineRandom& random)
{
    return static_cast<float>(random.Sample());
}

// The normal turned by t radians through the 256-step tables, normalised.
Vector2 Turned(Vector2 normal, float t)
{
    // The mask wraps the step into the table and needs maxCosSin to be a power of two. With 256
    // steps, -20 becomes 236, the same angle one full turn on. The value stays signed until after
    // the mask, since converting a negative float straight to an unsigned type is undefined.
    const auto index =
        static_cast<size_t>(static_cast<int64_t>(std::lround(t * EngineMath::RadTo256)) & (EngineMath::maxCosSin - 1));
    const float c = EngineMath::CosTable()[index];
    const float s = EngineMath::SinTable()[index];
    const Vector2 turned(normal.X * c - normal.Y * s, normal.X * s + normal.Y * c);
    const float length = turned.Length();
    // A zero normal gives a zero direction; dividing by its length would give NaN.
    return length > 0.0f ? turned / length : Vector2(0.0f, 0.0f);
}

} // namespace

MaterialSystem::MaterialSystem(ISoundSystem& sound, IMaterialWorld& world) : sound(sound), world(world)
{
    for (int32_t i = 0; i < materialCount; ++i) {
        footsteps[static_cast<size_t>(i)] = sound.FindSoundDescription(soundPaths[static_cast<size_t>(i)].first);
        impacts[static_cast<size_t>(i)] = sound.FindSoundDescription(soundPaths[static_cast<size_t>(i)].second);
    }
}

const SoundDescription& MaterialSystem::Footstep(MaterialType material) const
{
    // The index is signed, so a negative value fails the range test as well as one past the table.
    const int32_t i = Index(material);
    return i >= 0 && i < materialCount ? footsteps[static_cast<size_t>(i)] : noSound;
}

const SoundDescription& MaterialSystem::Impact(MaterialType material) const
{
    const int32_t i = Index(material);
    return i >= 0 && i < materialCount ? impacts[static_cast<size_t>(i)] : noSound;
}

void MaterialSystem::PlayFootstep(MaterialType material, Vector2 position, float volume)
{
    // The description converts to false when there is nothing to play, and the call is then
    // skipped.
    if (const SoundDescription& step = Footstep(material))
        sound.PlayOneShot(position, volume, step);
}

void MaterialSystem::PlayBulletImpactSound(Vector2 point, MaterialType material)
{
    if (const SoundDescription& impact = Impact(material))
        sound.PlayOneShot(point, 1.0f, impact);
}

void MaterialSystem::SpawnContactParticles(MaterialType material, Vector2 position, Vector2 normal, float impactForce)
{
    IMaterialParticles* set = world.Particles();
    if (!set)
        return;
    int32_t perUnit = 0;
    Color colour = Color::White();
    switch (material) {
    case MaterialType::WET:
    case MaterialType::BUSH_WET: perUnit = 4; break;
    case MaterialType::BLOOD:
    case MaterialType::BLOOD_MONSTER:
        perUnit = 8;
        colour = Color::Red();
        break;
    default:
        return;
    }
    const float whole = std::trunc(impactForce);
    // Converting NaN, infinity or a huge float to int32_t is undefined, so non-finite forces count
    // as 0 and others are clamped first. The cap of 1e6 times 8 still fits the type.
    const int32_t amount =
        std::max(1, perUnit * (std::isfinite(whole) ? static_cast<int32_t>(std::clamp(whole, 0.0f, 1e6f)) : 0));
    set->Generic().Explode(position, amount, impactForce * 0.8f, normal * 0.6f * impactForce, colour, 0.1f, 1.0f);
}

void MaterialSystem::SpawnBulletImpactParticles(Vector2 point, Vector2 normal, MaterialType material)
{
    IMaterialParticles* set = world.Particles();
    EngineRandom* random = world.Random();
    // Both are fetched before anything is drawn or spawned, so a world lacking either one gets no
    // partial effect.
    if (!set || !random)
        return;
    const float a = EngineMath::ApproxAtan2(normal.Y, normal.X);
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

    // Each chip draws its angle, its speed, then its colour factor and its rotation where used.
    const auto chip = [&](Particles::CPUParticleSystem& pool, Vector2 at, float k, Color base, bool scaled,
                          bool rotated, float life) {
        // Each draw has its own statement, which fixes their order; C++ leaves the order of
        // function arguments open. Reordering or adding a draw changes the values that later users
        // of the same generator get. A sample of 0.5 gives no turn, and a speed sample of 0.25
        // with k = 5 gives 2.25.
        const Vector2 d = Turned(normal, 2.0f * R(*random) - 1.0f);
        const Vector2 velocity = d * (R(*random) * k + 1.0f);
        // The factor is the sample times 0.5 plus 0.7, so a sample of 0.5 scales the base colour
        // by 0.95. An unscaled chip makes no draw here.
        const Color colour = scaled ? base * (R(*random) * 0.5f + 0.7f) : base;
        const float rotation = rotated ? R(*random) * twoPi : 0.0f;
        pool.AddParticleCore(at, velocity, Vector2(1.0f, 1.0f), colour, rotation, nullptr, life);
    };
    // The puff stands still at the impact point and takes the normal's angle a as its rotation.
    // Its lifetime is drawn by the caller, after the chips.
    const auto puff = [&](float life) {
        set->BulletImpactSmoke().AddParticleCore(point, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Color::White(), a,
                                                 nullptr, life);
    };

    switch (material) {
    case MaterialType::METAL:
        // Sparks start at the point itself and draw only angle and speed, so this case uses 8 * 2
        // + 1 = 17 samples with the puff. The other cases start their chips one normal away from
        // the point.
        for (int i = 0; i < 8; ++i)
            chip(set->Sparks(), point, 5.0f, Color::White(), false, false, 0.2f);
        puff(R(*random) * 0.2f + 0.3f);
        return;
    case MaterialType::DIRT:
    case MaterialType::WOOD:
        for (int i = 0; i < 3; ++i)
            chip(set->Generic(), point + normal, 3.0f, Color(76, 38, 12), true, true, 1.0f);
        puff(R(*random) * 0.5f + 0.7f);
        return;
    case MaterialType::WET:
        for (int i = 0; i < 15; ++i)
            chip(set->Generic(), point + normal, 3.0f, Color(127, 127, 153), true, true, 1.0f);
        puff(R(*random) * 0.5f + 0.7f);
        return;
    // Blood has chips but no puff, so it uses 3 * 3 = 9 samples.
    case MaterialType::BLOOD:
    case MaterialType::BLOOD_MONSTER:
        for (int i = 0; i < 3; ++i)
            chip(set->Blood(), point + normal, 3.0f, Color(204, 38, 12), false, true, 1.0f);
        return;
    // Takes every material without a case of its own, including values outside the enum. The
    // smoke's rotation is drawn before the puff's lifetime.
    default:
        for (int i = 0; i < 3; ++i)
            chip(set->Rubble(), point + normal, 1.0f, Color::White(), false, true, 1.0f);
        set->Smoke().AddParticleCore(point, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Color(51, 51, 51),
                                     R(*random) * twoPi, nullptr, 1.0f);
        puff(R(*random) * 0.5f + 0.7f);
        return;
    }
}

} // namespace Zividuz::Engine::Materials
