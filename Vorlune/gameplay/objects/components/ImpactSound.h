#pragma once
// A collision speed turned into a weak or strong impact sound with a volume, at most one every
// 0.1 s, which the AI hears with a loudness and a hearing category.
#include "engine/time/TimeTracker.h"
#include "sound/AISoundPropagation.h"

#include "Vector2.h"

#include <optional>
#include <string>

namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects::Components {

// What an impact sound needs of the running world: the game clock, the sound events and the
// AI sound system's one-shot (played audibly, then heard by the AI around).
class IImpactSoundWorld {
public:
    virtual ~IImpactSoundWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    // None (after an error line) for an event the banks lack.
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    virtual void PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float loudness,
                               Sounds::SoundDescription* sound, Sounds::AISoundType type) = 0;
};

class ImpactSound {
public:
    using Vector2 = Framework::Vector2;

    ImpactSound(IImpactSoundWorld& world, Sounds::SoundDescription* normal, Sounds::SoundDescription* strong);
    ImpactSound(IImpactSoundWorld& world, const std::string& normal);
    ImpactSound(IImpactSoundWorld& world, const std::string& normal, const std::string& strong);

    void ChangeImpactSounds(Sounds::SoundDescription* normal, Sounds::SoundDescription* strong);
    // True when a sound played; other is null for a wall.
    bool TryPlayImpact(const Physics::Body* other, Vector2 position, Vector2 velocity, float speed);
    bool TryPlayImpact(const Physics::Body* other, Vector2 position, Vector2 velocity)
    {
        return TryPlayImpact(other, position, velocity, velocity.Length());
    }
    bool TryPlayImpact(const Physics::Body* other, Vector2 position, float speed)
    {
        return TryPlayImpact(other, position, Vector2(0, 0), speed);
    }

    const Engine::TimeTracker& ImpactTime() const { return *impactTime; }
    Sounds::SoundDescription* NormalImpact() const { return normalImpact; }
    Sounds::SoundDescription* StrongImpact() const { return strongImpact; }

    Sounds::AISoundType weakSoundType = Sounds::AISoundType::ENVIRONMENT;
    Sounds::AISoundType strongSoundType = Sounds::AISoundType::ENVIRONMENT;

private:
    void Initialize(IImpactSoundWorld& world, Sounds::SoundDescription* normal, Sounds::SoundDescription* strong);

    IImpactSoundWorld* world = nullptr;
    Sounds::SoundDescription* normalImpact = nullptr;
    Sounds::SoundDescription* strongImpact = nullptr;
    std::optional<Engine::TimeTracker> impactTime;
};

} // namespace Zividuz::Gameplay::Objects::Components
