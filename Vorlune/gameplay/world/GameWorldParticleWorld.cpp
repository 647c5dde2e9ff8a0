/*
 * Carries out the particle set's requests for sounds, impact particles, decals, stamps and lights
 * by passing them to the game's materials, layers and lighting. These are looked up anew on each
 * call, and a request whose service is absent does nothing. Lights stay in a deque and are known
 * to the set by index: CreateLight gives the index, and the other light calls resolve it through
 * LightAt.
 */
#include "gameplay/world/GameWorldParticleWorld.h"

#include "engine/services/IEngine.h"
#include "materials/MaterialSystem.h"
#include "scene/Layer.h"

namespace Zividuz::Gameplay {

void GameWorld::ParticleWorld::PlayBulletImpactSound(Vector2 position, Scene::MaterialType material)
{
    if (Engine::Materials::MaterialSystem* materials = game.Engine().Materials())
        materials->PlayBulletImpactSound(position, material);
}

void GameWorld::ParticleWorld::SpawnBulletImpactParticles(Vector2 position, Vector2 normal,
                                                          Scene::MaterialType material)
{
    if (Engine::Materials::MaterialSystem* materials = game.Engine().Materials())
        materials->SpawnBulletImpactParticles(position, normal, material);
}

void GameWorld::ParticleWorld::DrawDecal(const Graphics::Sprite& sprite, Vector2 topLeft)
{
    // White leaves the decal in its own colours.
    if (Scene::Layer* foreground = LayerOf(ParticleLayer::FOREGROUND))
        foreground->DrawSprite(sprite, topLeft, Framework::Color::White(), Scene::SpriteLayerDrawMode::NORMAL);
}

void GameWorld::ParticleWorld::StampSprite(ParticleLayer layer, const Graphics::Sprite& sprite, Vector2 topLeft,
                                           Framework::Color color, LayerStampMode mode)
{
    if (Scene::Layer* target = LayerOf(layer))
        target->DrawSprite(sprite, topLeft, color,
                           mode == LayerStampMode::MASK_BY_ALPHA ? Scene::SpriteLayerDrawMode::MASK_BY_ALPHA
                                                                 : Scene::SpriteLayerDrawMode::NORMAL);
}

int32_t GameWorld::ParticleWorld::CreateLight(const ParticleLightSetup& setup)
{
    Scene::Lighting* lighting = game.Lighting();
    // The -1 needs no special care from callers: LightAt turns it into null, and the light calls
    // then return.
    if (!lighting)
        return -1;
    // Made where it stays: the lighting keeps the address of a light it rebuilds or draws.
    lights.emplace_back().Initialize(&game, lighting, Vector2(), setup.radius, setup.bleeding, setup.color,
                                     setup.castsShadows, setup.intensity, setup.vertices,
                                     Scene::LightCreateMode::UPDATE_MESH_ON_INIT);
    // The index is taken after the light was added, so the first one gets 1 - 1 = 0. Indices stay
    // valid because this code removes no light.
    return static_cast<int32_t>(lights.size()) - 1;
}

Scene::Lighting::Light* GameWorld::ParticleWorld::LightAt(int32_t light)
{
    if (light < 0 || static_cast<std::size_t>(light) >= lights.size())
        return nullptr;
    return &lights[static_cast<std::size_t>(light)];
}

void GameWorld::ParticleWorld::ShineLight(int32_t index, Vector2 position, Framework::Color color)
{
    Scene::Lighting* lighting = game.Lighting();
    Scene::Lighting::Light* light = LightAt(index);
    if (!lighting || !light)
        return;
    // Position and colour must be set before the light is handed over, and a second call before
    // the lighting's next pass changes the same light.
    light->SetPosition(position);
    light->color = color;
    lighting->DrawLight(*light);
}

void GameWorld::ParticleWorld::SetLightShape(int32_t index, float radius, float intensity)
{
    Scene::Lighting::Light* light = LightAt(index);
    if (!light)
        return;
    light->intensity = intensity;
    // The intensity is simply stored, but a new radius also schedules an update of the light.
    // Passing the same radius again therefore causes no rebuild.
    if (radius != light->radius) {
        light->radius = radius;
        light->ScheduleUpdate();
    }
}

} // namespace Zividuz::Gameplay
