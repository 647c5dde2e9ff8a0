#pragma once
#include "Color.h"
#include "Vector2.h"
#include "particles/CPUParticleSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class DutySlots;
class EngineRandom;
class GameObject;
class ISoundSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class Body;
class PhysicsSystem;
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
enum class MaterialType : int32_t;
struct LayerTileData;
} // namespace Zividuz::Scene

namespace Zividuz::Gameplay {

// A light the set keeps for its whole life (one per flame-pilot slot).
struct ParticleLightSetup {
    float radius = 0.0f;
    float bleeding = 0.0f;
    bool castsShadows = false;
    float intensity = 1.0f;
    int32_t vertices = 0;
    Framework::Color color = Framework::Color::White();
};

// The level's tile layers that particles paint into.
enum class ParticleLayer { FOREGROUND, BACKGROUND };
// How a sprite is painted into a layer: as it is, or only where the layer already has pixels.
enum class LayerStampMode { NORMAL, MASK_BY_ALPHA };

// What the particle effect set needs of the game world that owns it. The world implements it
// over its own services (engine clock and duty counters, physics, sheets, sounds, materials,
// lighting, affiliations and the foreground layer). Everything must outlive the set.
class IParticleSetWorld {
public:
    using Vector2 = Framework::Vector2;

    virtual ~IParticleSetWorld() = default;

    // The pools' world: clock, random generator and ray caster.
    virtual Particles::ParticleGame PoolGame() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    // The main thread's shared scratch lists.
    virtual std::vector<Physics::RaycastResult>& RaycastResults() = 0;
    virtual std::vector<Physics::Body*>& Bodies() = 0;
    // Null for a world without physics (no bucket queries, no rays).
    virtual Physics::PhysicsSystem* Physics() = 0;
    // A collection of the loaded sheets by its full name; a missing one raises
    // KeyNotFoundException naming it.
    virtual const Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null without sound.
    virtual Engine::ISoundSystem* Sounds() = 0;
    virtual Engine::DutySlots& Duties() = 0;
    // The engine's frame counter.
    virtual uint64_t FrameCounter() = 0;
    // The last frame's measured update plus render time, in seconds.
    virtual double LastFrameSeconds() = 0;
    // Whether a member of the aggressor's faction may hurt one of the victim's.
    virtual bool CanInflictDamage(uint32_t aggressorAffiliation, uint32_t victimAffiliation) = 0;

    // The material table's bullet impacts.
    virtual void PlayBulletImpactSound(Vector2 position, Scene::MaterialType material) = 0;
    virtual void SpawnBulletImpactParticles(Vector2 position, Vector2 normal, Scene::MaterialType material) = 0;

    // The foreground layer: the material of the tile at the position (false: no tile there),
    // and a sprite painted into it as a decal with its top-left corner at the position.
    virtual bool GetForegroundMaterial(Vector2 position, Scene::MaterialType& material) = 0;
    virtual void DrawDecal(const Graphics::Sprite& sprite, Vector2 topLeft) = 0;

    // The lighting: a light made once, and a light added to this frame's lights.
    virtual int32_t CreateLight(const ParticleLightSetup& setup) = 0;
    virtual void ShineLight(int32_t light, Vector2 position, Framework::Color color) = 0;
    // Changes a light's reach and strength for the next time it shines.
    virtual void SetLightShape(int32_t light, float radius, float intensity) = 0;

    // The level's layers (false, null or nothing without a level or that layer): whether a
    // point lies in the layer's solid pixels, the tile at a point, a sprite painted into the
    // layer in a colour with its top-left corner at the position, and filth added to the
    // foreground tile at a point.
    virtual bool IsInsideCollision(ParticleLayer layer, Vector2 position) = 0;
    virtual Scene::LayerTileData* TileAt(ParticleLayer layer, Vector2 position) = 0;
    virtual void StampSprite(ParticleLayer layer, const Graphics::Sprite& sprite, Vector2 topLeft,
                             Framework::Color color, LayerStampMode mode) = 0;
    virtual void AddFilth(Vector2 position, Scene::MaterialType material, int32_t amount) = 0;

    // The camera (nothing without one).
    virtual void ShakeCamera(float amplitude, float seconds) = 0;
};

// What the draw passes do on the device and the batch manager; the world's adapter goes to
// the real ones.
class IParticleSetBatches {
public:
    virtual ~IParticleSetBatches() = default;
    virtual Particles::ParticleBatches Pools() = 0;
    virtual void BeginFastSprite() = 0;
    virtual void EndFastSprite() = 0;
    // Also opens the pixel batch, which draws the lines of sprite-less particles.
    virtual void BeginFastSpritePixel() = 0;
    virtual void EndFastSpritePixel() = 0;
    // Sampler 0: linear or point, clamped.
    virtual void SetLinearClampSampler() = 0;
    virtual void SetPointClampSampler() = 0;
    virtual void SetAdditiveBlend() = 0;
    virtual void SetAlphaBlend() = 0;
};

// The targets of gameplay subsystems that tracers can break, reached by their capabilities.
class IShotgunObstacle {
public:
    virtual ~IShotgunObstacle() = default;
    virtual float Strength() = 0;
    // The number of bodies.
    virtual int32_t Count() = 0;
    virtual void ShotgunImpact(Framework::Vector2 position, Framework::Vector2 force, bool tearOff) = 0;
};

class IBreakableDoor {
public:
    virtual ~IBreakableDoor() = default;
    virtual float Strength() = 0;
    virtual void Destroy(Physics::Body* body, Framework::Vector2 force) = 0;
};

class ISplittableCorpse {
public:
    virtual ~ISplittableCorpse() = default;
    virtual bool IsDevourable() = 0;
    virtual bool IsHeadSevered() = 0;
    virtual bool IsCutInHalf() = 0;
    virtual Physics::Body* SeveredHead() = 0;
    virtual Physics::Body* UpperBody() = 0;
    virtual Physics::Body* MiddleBody() = 0;
    virtual Physics::Body* LowerBody() = 0;
    virtual void SevereAndDestroyHead(Framework::Vector2 force) = 0;
    virtual void CutInHalf() = 0;
    virtual void AddForce(Framework::Vector2 force) = 0;
};

// An object with CORPSE_PART: the corpse it belongs to (null when gone).
class ICorpsePart {
public:
    virtual ~ICorpsePart() = default;
    virtual ISplittableCorpse* ParentCorpse() = 0;
};

} // namespace Zividuz::Gameplay
