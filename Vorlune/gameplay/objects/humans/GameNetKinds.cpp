/*
 * Sorts game objects by run-time checks: a capability flag picks out characters, a dynamic cast
 * picks out humans.
 */
#include "gameplay/objects/humans/GameNetKinds.h"

#include "engine/objects/Interface.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanCorpse.h"

namespace Zividuz::Gameplay::Objects {

Engine::GameObject* GameNetKinds::CorpseObject(Engine::GameObject& character)
{
    // The capability test stands first, so the character members are asked only of characters.
    if (!character.Is(Engine::Interface::CHARACTER) || !character.get__Character_HasCorpse() ||
        !character.get__Character_IsCorpseSpawned())
        return nullptr;
    return character.get__Character_Corpse();
}

bool GameNetKinds::IsHuman(Engine::GameObject& o, bool& isArmored, Framework::Vector2& position)
{
    auto* human = dynamic_cast<Human*>(&o);
    // On false, isArmored and position keep the caller's values.
    if (!human)
        return false;
    isArmored = human->get_IsArmored();
    position = human->get_Position();
    return true;
}

} // namespace Zividuz::Gameplay::Objects
