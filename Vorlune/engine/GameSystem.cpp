/*
 * Asks engineSystem for the sound system on each call, keeping no copy.
 */
#include "GameSystem.h"

#include "EngineSystem.h"

namespace Zividuz::Engine {

ISoundSystem* GameSystem::SoundSystem() const
{
    return engineSystem.SoundSystem();
}

} // namespace Zividuz::Engine
