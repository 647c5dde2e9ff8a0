#pragma once
#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Sounds {

class SoundDescription;

enum class AISoundType : int32_t { HUMAN_SCREAM = 0, ENVIRONMENT = 1, TERRIFYING = 2, TERRIFYING_TENTACLE = 3, SCARING_TAUNT = 4 };

// An optional filter of the objects that may hear a sound.
class IAISoundSieve {
public:
    virtual ~IAISoundSieve() = default;
    virtual bool CanObjectHearSound(Engine::GameObject* obj) = 0;
};

// What a sound source needs of the AI sound propagation: tell the listeners about a sound.
class IAISoundPropagation {
public:
    virtual ~IAISoundPropagation() = default;
    virtual void PlayOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float aiAttenuation,
                             SoundDescription* soundDescription, AISoundType soundType, bool isSilent,
                             IAISoundSieve* soundSieve) = 0;
};

} // namespace Zividuz::Sounds
