/*
 * Chooses a weak or strong sound from the collision speed, scales its volume and hands it to the
 * world to play. The constructors share Initialize, which must run first because it creates the
 * timer that TryPlayImpact reads.
 */
#include "gameplay/objects/components/ImpactSound.h"

#include "physics/Body.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects::Components {

ImpactSound::ImpactSound(IImpactSoundWorld& world, Sounds::SoundDescription* normal, Sounds::SoundDescription* strong)
{
    Initialize(world, normal, strong);
}

ImpactSound::ImpactSound(IImpactSoundWorld& world, const std::string& normal)
{
    Initialize(world, world.FindSoundDescription(normal), nullptr);
}

ImpactSound::ImpactSound(IImpactSoundWorld& world, const std::string& normal, const std::string& strong)
{
    Initialize(world, world.FindSoundDescription(normal), world.FindSoundDescription(strong));
}

void ImpactSound::Initialize(IImpactSoundWorld& w, Sounds::SoundDescription* normal, Sounds::SoundDescription* strong)
{
    world = &w;
    normalImpact = normal;
    strongImpact = strong;
    // Held as an optional because the tracker needs the world's clock, known only from here on.
    impactTime.emplace(w.Clock(), 0.1f);
    impactTime->Reset();
}

void ImpactSound::ChangeImpactSounds(Sounds::SoundDescription* normal, Sounds::SoundDescription* strong)
{
    normalImpact = normal;
    strongImpact = strong;
}

bool ImpactSound::TryPlayImpact(const Physics::Body* other, Vector2 position, Vector2 velocity, float speed)
{
    if (!impactTime->IsFinished())
        return false;
    // Splashing is the pool's business.
    if (other && other->collisionTypeA == Physics::BodyType::WATER_BODY_A)
        return false;
    float volume, loudness;
    Sounds::SoundDescription* sound;
    Sounds::AISoundType type;
    // Without a strong sound, fast hits fall through to the normal one. The strong volume runs
    // from 0.75 at speed 12 to 1 at 17.
    if (speed > 12.0f && strongImpact) {
        volume = std::min(1.0f, (speed - 12.0f) * 0.2f) * 0.25f + 0.75f;
        loudness = 1.0f;
        sound = strongImpact;
        type = strongSoundType;
    } else if (speed > 3.4f) {
        // Starts at 0.25 at speed 3.4 and reaches 0.75 at 12, where the strong range takes over
        // without a jump.
        volume = (speed - 3.4f) * 0.5f / 8.6f + 0.25f;
        loudness = 0.5f;
        sound = normalImpact;
        type = weakSoundType;
    } else {
        return false;
    }
    world->PlayAIOneShot(position, velocity, volume, loudness, sound, type);
    // Started only after a sound played, so hits that were too slow or in water don't hold back
    // the next one.
    impactTime->Set();
    return true;
}

} // namespace Zividuz::Gameplay::Objects::Components
