#pragma once
// The fire that burns on an object (a human, a creature's node): something sets it alight, the
// owner steps it and draws it; water puts it out, and Reset puts it out on death or reuse.
#include "engine/objects/Handle.h"
#include "scene/lighting/Lighting.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects::Components {

// What a burner needs of the running world.
class IBurnerWorld {
public:
    virtual ~IBurnerWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) = 0;
    // One particle of the flames system: scale 1, white, rotation 0, life parameter 0.5, with
    // the object it burns for; nothing without a particle set.
    virtual void SpawnFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* source) = 0;
    // The engine's frame counter.
    virtual uint64_t FrameCounter() = 0;
    // The level's lighting; null without one (no light).
    virtual Scene::Lighting* Lighting() = 0;
};

class Burner {
public:
    static constexpr double never = -922337203685.4775;
    static constexpr int32_t emissionPeriod = 4;
    static constexpr int32_t cooldownFrames = 20;
    static constexpr float lightRadius = 48;

    Burner() = default;
    // The light's mesh is queued by address, so a burner stays where it was made.
    Burner(const Burner&) = delete;
    Burner& operator=(const Burner&) = delete;

    void Initialize(IBurnerWorld& world, Engine::GameObject* owner, int32_t hurtPeriod);
    void InitializeForLoad(IBurnerWorld& world);

    double LastBurnTime() const { return lastBurnTime; }
    Engine::GameObject* Aggressor() const { return lastBurnedBy.Value(); }
    bool IsActive() const { return heatUpProgress > 0 || isBurning; }
    bool IsHeatingUpOrBurning() const { return IsActive(); }

    // The first ignition notes the start and a random delay to the first tick; later ones only
    // change the lighter.
    void Burn(Engine::GameObject* aggressor);
    void Reset();
    // One step; true on a burn tick. Water puts the fire out.
    bool Update(Framework::Vector2 position, Framework::Vector2 velocity, bool submerged, Engine::GameObject* source);
    void Draw(Graphics::BatchManager& batches, Framework::Vector2 position, Framework::Vector2 velocity);
    // The flame light while the level has lighting.
    const Scene::Lighting::Light* FlameLight() const { return flameLight ? &*flameLight : nullptr; }

    Engine::Handle<> lastBurnedBy;
    Engine::GameObject* owner = nullptr;
    int32_t hurtPeriod = 60;
    int32_t burnCounter = 0;
    float random = 0;
    double lastBurnTime = never;
    bool isBurning = false;
    int32_t heatUpProgress = 0;

private:
    IBurnerWorld* world = nullptr;
    Graphics::SpriteCollection* flameBurst1 = nullptr;
    Graphics::SpriteCollection* flameBurst2 = nullptr;
    Sounds::SoundDescription* flameSound = nullptr;
    std::optional<Scene::Lighting::Light> flameLight;
};

} // namespace Zividuz::Gameplay::Objects::Components

namespace Zividuz::Gameplay::Objects {
using Components::Burner;
}
