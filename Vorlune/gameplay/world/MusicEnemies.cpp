/*
 * Reads an object's hostility and threat from its brain for the music.
 */
#include "gameplay/world/MusicEnemies.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "gameplay/ai/Brain.h"

namespace Zividuz::Gameplay {

bool EnemyHostilityAndThreat(Engine::GameObject& obj, int& hostility, int& threat)
{
    if (!obj.Is(Engine::Interface::HAS_BRAIN))
        return false;
    Objects::Components::Brain* brain = obj.get__HasBrain_Brain();
    if (brain == nullptr)
        return false;
    hostility = brain->HostilityLevel();
    // Both outputs are written only on success; after false they keep the caller's values.
    threat = static_cast<int>(brain->ThreatLevel());
    return true;
}

} // namespace Zividuz::Gameplay
