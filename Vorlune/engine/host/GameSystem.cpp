/*
 * Passes the request for the sound system on to engineSystem.
 */
#include "engine/host/GameSystem.h"

#include "engine/host/EngineSystem.h"

namespace Zividuz::Engine {

ISoundSystem* GameSystem::SoundSystem() const
{
    return engineSystem.SoundSystem();
}

} // namespace Zividuz::Engine
