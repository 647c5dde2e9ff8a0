#pragma once
#include "gameplay/IParticleSetWorld.h"

namespace Framework {
class GraphicsDevice;
}
namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Scene {
class Layer;
}

namespace Zividuz::Gameplay {

// The part of a game world's IParticleSetWorld that comes from the engine host and the world's
// own services: clock, random generator, physics, sheets, sounds, duty counters, the meter, the
// affiliation table and the foreground layer's tiles. The world adds materials, decals and lights.
class GameParticleSetWorld : public IParticleSetWorld {
public:
    // The two lists are the world's main-thread scratch buffers; they must outlive the set.
    GameParticleSetWorld(Engine::GameSystem& game, std::vector<Physics::RaycastResult>& raycastResults,
                         std::vector<Physics::Body*>& bodies);

    Particles::ParticleGame PoolGame() override;
    Engine::EngineRandom& Random() override;
    std::vector<Physics::RaycastResult>& RaycastResults() override { return raycastResults; }
    std::vector<Physics::Body*>& Bodies() override { return bodies; }
    Physics::PhysicsSystem* Physics() override;
    const Graphics::SpriteCollection& Sprites(const std::string& name) override;
    Engine::ISoundSystem* Sounds() override;
    Engine::DutySlots& Duties() override;
    uint64_t FrameCounter() override;
    double LastFrameSeconds() override;
    // The affiliation table; a side outside it raises ArgumentOutOfRangeException.
    bool CanInflictDamage(uint32_t aggressorAffiliation, uint32_t victimAffiliation) override;
    // A solid tile of the foreground layer (one with a collision mask) gives its material.
    bool GetForegroundMaterial(Vector2 position, Scene::MaterialType& material) override;
    bool IsInsideCollision(ParticleLayer layer, Vector2 position) override;
    Scene::LayerTileData* TileAt(ParticleLayer layer, Vector2 position) override;
    void AddFilth(Vector2 position, Scene::MaterialType material, int32_t amount) override;
    void ShakeCamera(float amplitude, float seconds) override;

protected:
    // The level's layer (null without one).
    Scene::Layer* LayerOf(ParticleLayer layer);

    Engine::GameSystem& game;

private:
    std::vector<Physics::RaycastResult>& raycastResults;
    std::vector<Physics::Body*>& bodies;
};

// The draw passes on the engine's batch manager and device.
class BatchManagerParticleBatches : public IParticleSetBatches {
public:
    BatchManagerParticleBatches(Graphics::BatchManager& batches, Framework::GraphicsDevice& device)
        : batches(batches), device(device)
    {
    }
    Particles::ParticleBatches Pools() override;
    void BeginFastSprite() override;
    void EndFastSprite() override;
    void BeginFastSpritePixel() override;
    void EndFastSpritePixel() override;
    void SetLinearClampSampler() override;
    void SetPointClampSampler() override;
    void SetAdditiveBlend() override;
    void SetAlphaBlend() override;

private:
    Graphics::BatchManager& batches;
    Framework::GraphicsDevice& device;
};

} // namespace Zividuz::Gameplay
