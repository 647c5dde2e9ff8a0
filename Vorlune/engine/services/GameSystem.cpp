/*
 * Sound requests go to the engine's sound system, which may be null.
 */
#include "engine/services/GameSystem.h"

#include "engine/services/IEngine.h"

namespace Zividuz::Engine {

ISoundSystem* GameSystem::SoundSystem() const
{
    return engineSystem.SoundSystem();
}

} // namespace Zividuz::Engine
