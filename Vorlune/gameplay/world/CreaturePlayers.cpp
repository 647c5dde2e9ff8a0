/*
 * Wraps a PlayerManager so that callers can spawn monsters, choose the one being played, ask about
 * it and save, handling monsters as GameObject pointers. The manager is made and initialized with
 * a controller by the constructor or, when restoring, handed in through ForRestore and then Adopt.
 */
#include "gameplay/world/CreaturePlayers.h"

#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "saves/DataInstances.h"

namespace Zividuz::Gameplay {

CreaturePlayers::CreaturePlayers(Engine::GameSystem& game, Engine::Controller& controller)
    : creatures(game), manager(Engine::MakeOwned<Objects::PlayerManager>())
{
    manager->Initialize(creatures, &controller, Framework::Color(255, 255, 255));
}

Engine::GameObject* CreaturePlayers::SpawnMonster(Objects::MonsterClass monsterClass, Framework::Vector2 startPosition,
                                                  bool startsInJar)
{
    return &manager->SpawnMonster(monsterClass, startPosition, startsInJar);
}

Engine::GameObject* CreaturePlayers::SpawnMonster(int32_t biomassSize, Framework::Vector2 startPosition,
                                                  bool startsInJar)
{
    return &manager->SpawnMonster(biomassSize, startPosition, startsInJar);
}

void CreaturePlayers::set_Player(Engine::GameObject* monster)
{
    // The cast turns a null pointer or an object of another type into null, and that is passed on
    // as the player.
    manager->SetPlayer(dynamic_cast<Objects::Zividuz*>(monster));
}

int32_t CreaturePlayers::PlayerNodeCount() const
{
    const Objects::Zividuz* player = manager->Player();
    // -1 tells having no player apart from a player with zero nodes.
    return player ? player->NodeCount() : -1;
}

Engine::Owned<CreaturePlayers> CreaturePlayers::ForRestore(Engine::GameSystem& game)
{
    return Engine::Owned<CreaturePlayers>(new CreaturePlayers(game, RestoreTag{}));
}

// Takes ownership and disposes the old manager before replacing it. The other methods use the
// manager unchecked, so an empty one must not be passed.
void CreaturePlayers::Adopt(Engine::Owned<Objects::PlayerManager> restored)
{
    if (manager)
        manager->Dispose();
    manager = std::move(restored);
}

int32_t CreaturePlayers::SaveTo(Saves::DataInstances& instances) { return instances.Save(manager.get()); }

bool CreaturePlayers::IsPlayerRecentlyHurt() const
{
    const Objects::Zividuz* player = manager->Player();
    return player && !player->hurtCooldown->IsFinished();
}

bool CreaturePlayers::IsPlayerArmored() const
{
    const Objects::Zividuz* player = manager->Player();
    return player && player->IsArmored();
}

} // namespace Zividuz::Gameplay
