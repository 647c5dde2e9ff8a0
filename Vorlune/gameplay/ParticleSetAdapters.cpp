/*
 * Answers the particle effects' questions about the world, and their draw state changes, by
 * forwarding them to the game host, its current level, the batch manager and the device. Level,
 * camera and meter are fetched again on each call, so no stale pointer is kept here. Where one of
 * them is absent, the call gives a neutral answer or does nothing; a missing random generator or
 * sheet container throws instead, because those results are returned by reference.
 */
#include "gameplay/ParticleSetAdapters.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "SamplerState.h"
#include "engine/camera/Camera.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/errors/ArgumentException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "gameplay/Affiliations.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "scene/Layer.h"
#include "scene/Level.h"

namespace Zividuz::Gameplay {

GameParticleSetWorld::GameParticleSetWorld(Engine::GameSystem& game,
                                           std::vector<Physics::RaycastResult>& raycastResults,
                                           std::vector<Physics::Body*>& bodies)
    : game(game), raycastResults(raycastResults), bodies(bodies)
{
}

Particles::ParticleGame GameParticleSetWorld::PoolGame() { return Particles::ParticleGame::Of(game); }

Engine::EngineRandom& GameParticleSetWorld::Random()
{
    Engine::EngineRandom* random = game.Random();
    // ParticleSystemSet binds this reference in its constructor, so a host without a generator
    // fails while the effects are being built and not at the first particle.
    if (random == nullptr)
        throw Engine::ArgumentException("game", "The particle effects need a world with a random generator.");
    return *random;
}

Physics::PhysicsSystem* GameParticleSetWorld::Physics() { return game.Physics(); }

const Graphics::SpriteCollection& GameParticleSetWorld::Sprites(const std::string& name)
{
    Graphics::SpritesheetContainer* sprites = game.Engine().Sprites();
    // Reports an absent container with the same exception type as an unknown sheet name, so
    // callers have one failure to handle.
    if (sprites == nullptr)
        throw Engine::KeyNotFoundException(name);
    return (*sprites)[name];
}

Engine::ISoundSystem* GameParticleSetWorld::Sounds() { return game.SoundSystem(); }

Engine::DutySlots& GameParticleSetWorld::Duties() { return game.Engine().Duties(); }

uint64_t GameParticleSetWorld::FrameCounter() { return game.Engine().CurrentFrame(); }

double GameParticleSetWorld::LastFrameSeconds()
{
    const Engine::IPerformanceMeter* meter = game.Engine().Meter();
    return meter ? meter->updateTime + meter->renderTime : 0.0;
}

bool GameParticleSetWorld::CanInflictDamage(uint32_t aggressorAffiliation, uint32_t victimAffiliation)
{
    return Affiliations::CanInflictDamage(static_cast<AffiliationType>(aggressorAffiliation),
                                          static_cast<AffiliationType>(victimAffiliation));
}

bool GameParticleSetWorld::GetForegroundMaterial(Vector2 position, Scene::MaterialType& material)
{
    Scene::Level* level = game.Level();
    Scene::Layer* layer = level ? level->Foreground() : nullptr;
    if (layer == nullptr)
        return false;
    Scene::LayerTileData* tile = nullptr;
    int32_t x = 0, y = 0;
    // The output is written only on success, so the caller's material keeps its old value when
    // this returns false. A tile without a collision mask counts as no material even though it was
    // found.
    if (!layer->GetTileFromPosition(position, tile, x, y) || tile == nullptr ||
        tile->mask == Physics::CollisionMask::NONE)
        return false;
    material = tile->material;
    return true;
}

Scene::Layer* GameParticleSetWorld::LayerOf(ParticleLayer layer)
{
    Scene::Level* level = game.Level();
    if (level == nullptr)
        return nullptr;
    // Only BACKGROUND is tested; every other value selects the foreground.
    return layer == ParticleLayer::BACKGROUND ? level->Background() : level->Foreground();
}

bool GameParticleSetWorld::IsInsideCollision(ParticleLayer layer, Vector2 position)
{
    Scene::Layer* l = LayerOf(layer);
    // The mask check has to stay ahead of the query: a layer without a mask counts as free space
    // and is not asked.
    return l != nullptr && l->CollisionMask() != nullptr && l->IsInsideCollision(position);
}

Scene::LayerTileData* GameParticleSetWorld::TileAt(ParticleLayer layer, Vector2 position)
{
    Scene::Layer* l = LayerOf(layer);
    Scene::LayerTileData* tile = nullptr;
    int32_t x = 0, y = 0;
    // Unlike GetForegroundMaterial, this also returns tiles without a collision mask.
    if (l == nullptr || !l->GetTileFromPosition(position, tile, x, y))
        return nullptr;
    return tile;
}

void GameParticleSetWorld::AddFilth(Vector2 position, Scene::MaterialType material, int32_t amount)
{
    if (Scene::Layer* l = LayerOf(ParticleLayer::FOREGROUND))
        l->AddFilth(position, material, amount);
}

void GameParticleSetWorld::ShakeCamera(float amplitude, float seconds)
{
    if (Engine::Camera* camera = game.Camera())
        camera->Shake(amplitude, seconds);
}

Particles::ParticleBatches BatchManagerParticleBatches::Pools() { return Particles::ParticleBatches::Of(batches); }
void BatchManagerParticleBatches::BeginFastSprite() { batches.BeginFastSprite(); }
void BatchManagerParticleBatches::EndFastSprite() { batches.EndFastSprite(); }
void BatchManagerParticleBatches::BeginFastSpritePixel() { batches.BeginFastSpritePixel(); }
void BatchManagerParticleBatches::EndFastSpritePixel() { batches.EndFastSpritePixel(); }

void BatchManagerParticleBatches::SetLinearClampSampler()
{
    // Slot 0 keeps this state until another call replaces it, so the caller must restore the
    // sampler, as DrawSmoke does.
    device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
}

void BatchManagerParticleBatches::SetPointClampSampler()
{
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
}

// The blend state likewise outlasts the pass that set it; DrawAdditive returns to alpha blending
// for whatever is drawn next.
void BatchManagerParticleBatches::SetAdditiveBlend() { device.SetBlendState(Framework::BlendState::Additive()); }
void BatchManagerParticleBatches::SetAlphaBlend() { device.SetBlendState(Framework::BlendState::AlphaBlend()); }

} // namespace Zividuz::Gameplay
