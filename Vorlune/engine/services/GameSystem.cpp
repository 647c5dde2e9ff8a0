#include "engine/services/GameSystem.h"

#include "host/EngineSystem.h"

namespace Zividuz::Engine {

ISoundSystem* GameSystem::SoundSystem() const
{
    return engineSystem.SoundSystem();
}

} // namespace Zividuz::Engine
