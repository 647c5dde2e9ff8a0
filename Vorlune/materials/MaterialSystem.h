#pragma once
// What each surface material sounds and looks like when touched: the footstep and bullet-impact
// sounds, the burst a foot or body kicks up, and the debris a bullet knocks off.
#include "engine/services/ISoundSystem.h"
#include "materials/IMaterialParticles.h"
#include "vocabulary/MaterialType.h"

#include "Vector2.h"

#include <array>

namespace Zividuz::Engine {
class EngineRandom;
}

namespace Zividuz::Engine::Materials {

// The running game world's particle set and random generator; both null in the menu.
class IMaterialWorld {
public:
    virtual ~IMaterialWorld() = default;
    virtual IMaterialParticles* Particles() = 0;
    virtual EngineRandom* Random() = 0;
};

class MaterialSystem {
public:
    static constexpr int32_t materialCount = 10;

    // The sound descriptions are looked up here, once; the sound system outlives the table.
    MaterialSystem(ISoundSystem& sound, IMaterialWorld& world);

    void PlayFootstep(Scene::MaterialType material, Framework::Vector2 position, float volume);
    void PlayBulletImpactSound(Framework::Vector2 point, Scene::MaterialType material);
    void SpawnContactParticles(Scene::MaterialType material, Framework::Vector2 position, Framework::Vector2 normal,
                               float impactForce);
    void SpawnBulletImpactParticles(Framework::Vector2 point, Framework::Vector2 normal, Scene::MaterialType material);

    const SoundDescription& Footstep(Scene::MaterialType material) const;
    const SoundDescription& Impact(Scene::MaterialType material) const;

private:
    ISoundSystem& sound;
    IMaterialWorld& world;
    std::array<SoundDescription, materialCount> footsteps{};
    std::array<SoundDescription, materialCount> impacts{};
};

} // namespace Zividuz::Engine::Materials
