#include "gameplay/world/CreaturePlayers.h"

#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/Zividuz.h"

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
    manager->SetPlayer(dynamic_cast<Objects::Zividuz*>(monster));
}

int32_t CreaturePlayers::PlayerNodeCount() const
{
    const Objects::Zividuz* player = manager->Player();
    return player ? player->NodeCount() : -1;
}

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
