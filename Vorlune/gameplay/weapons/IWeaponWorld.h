#pragma once
// What a weapon needs of the running world. The humans' world gives it over a game system, the
// mech its own; tests record it.
#include "Color.h"
#include "Vector2.h"
#include "engine/math/AABB.h"

#include <optional>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class IEngineTime;
class VibrationSetting;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Scene {
class Lighting;
}
namespace Zividuz::Sounds {
class IAISoundPropagation;
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay {
class ParticleSystemSet;
}
namespace Zividuz::Gameplay::Objects {
class IVerletWorld;
}

namespace Zividuz::Gameplay::Weapons {

class IWeaponWorld {
public:
    virtual ~IWeaponWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    // The beam's ray cast.
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A collection of the loaded sheets by its full name; a missing one raises
    // KeyNotFoundException naming it.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null (reported) for an event the banks do not have.
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) = 0;
    // Null without sound.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    // The camera (nothing without one).
    virtual void ShakeCamera(float amplitude, float duration) = 0;
    virtual void DirectionalShakeCamera(Framework::Vector2 direction, float duration) = 0;
    virtual Framework::Vector2 CameraCenter() = 0;
    // The box of the chamber the camera shows; none without a camera or a chamber.
    virtual std::optional<Engine::AABB> CurrentChamber() = 0;
    // Null without lighting.
    virtual Scene::Lighting* Lighting() = 0;
    // Blends the camera's chamber's ambient colour for this frame (nothing without one).
    virtual void AddChamberAmbientColor(Framework::Color color, float amount) = 0;
    virtual void PlayControllerVibration(const Engine::VibrationSetting& curve, float timeScaleDistribution,
                                         float intensityDistribution, float strength) = 0;
    // Null without the particle effects.
    virtual ParticleSystemSet* Particles() = 0;
    // The verlet chains' world (the taser's cord); null: no cord.
    virtual Objects::IVerletWorld* VerletWorld() { return nullptr; }
};

} // namespace Zividuz::Gameplay::Weapons
