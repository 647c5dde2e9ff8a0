#pragma once
#include "gameplay/ParticleSetAdapters.h"
#include "gameplay/world/GameWorld.h"
#include "scene/lighting/Lighting.h"

#include <deque>

namespace Zividuz::Gameplay {

// The particle set's view of the world: the engine's part, the material table's impacts, the
// foreground layer's decals and stamps, and lights kept for the set's whole life.
struct GameWorld::ParticleWorld final : GameParticleSetWorld {
    using GameParticleSetWorld::GameParticleSetWorld;

    void PlayBulletImpactSound(Vector2 position, Scene::MaterialType material) override;
    void SpawnBulletImpactParticles(Vector2 position, Vector2 normal, Scene::MaterialType material) override;
    void DrawDecal(const Graphics::Sprite& sprite, Vector2 topLeft) override;
    int32_t CreateLight(const ParticleLightSetup& setup) override;
    void ShineLight(int32_t light, Vector2 position, Framework::Color color) override;
    void SetLightShape(int32_t light, float radius, float intensity) override;
    void StampSprite(ParticleLayer layer, const Graphics::Sprite& sprite, Vector2 topLeft, Framework::Color color,
                     LayerStampMode mode) override;

    // The lighting keeps the lights it is handed by address until its next pass, so they
    // never move: a deque grows without relocating.
    std::deque<Scene::Lighting::Light> lights;

private:
    Scene::Lighting::Light* LightAt(int32_t light);
};

} // namespace Zividuz::Gameplay
