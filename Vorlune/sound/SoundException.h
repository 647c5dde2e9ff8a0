#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Sounds {

// A sound-engine call that must succeed did not: "FMOD error: " and the result's name.
class SoundException : public Engine::EngineException {
public:
    using Engine::EngineException::EngineException;
};

} // namespace Zividuz::Sounds
