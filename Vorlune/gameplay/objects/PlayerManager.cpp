/*
 * Hands out creatures and their nodes from pools, keeps track of which creature the player steers,
 * and gives followers a position, bounds and velocity for it. The SpawnMonster overloads take a
 * creature from GetNewMonster and then build its body, while KillMonster gives it back through its
 * poolIndex. Update runs the creatures in use and counts the playable ones. The follow methods
 * remember the last values of a living player, so whoever follows still has a place to look at
 * after its death.
 */
#include "gameplay/objects/PlayerManager.h"

#include "engine/errors/EngineException.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/MonsterSkillState.h"
#include "gameplay/objects/Zividuz.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {
constexpr const char* desynchronized = "Something desynchronized in the MonsterManager.";
}

MonsterNode& PlayerManager::MonsterNodePool::Get(Framework::Vector2 position, NodeResource resource)
{
    MonsterNode* node;
    // A recycled node skips Initialize, but both paths go through OnRevive and TeleportTo, so it
    // does not reappear where it was last used.
    if (!freeNodes.empty()) {
        node = freeNodes.back();
        freeNodes.pop_back();
    } else {
        allNodes.push_back(Engine::MakeOwned<MonsterNode>());
        node = allNodes.back().get();
        node->Initialize(*world, position, 10);
    }
    if (resource == NodeResource::HIVE)
        world->SetWormsStored(world->WormsStored() - 1);
    node->OnRevive();
    node->Body().TeleportTo(position);
    return *node;
}

void PlayerManager::MonsterNodePool::Free(MonsterNode& node)
{
    // The node's own cleanup runs while parent is still set. allNodes keeps ownership; freeNodes
    // holds plain pointers, and the node freed last is reused first.
    node.OnReturnToPool();
    node.parent = nullptr;
    freeNodes.push_back(&node);
}

PlayerManager::PlayerManager() : GameObject(Engine::Interface::FOLLOWABLE) {}

PlayerManager::~PlayerManager() = default;

PlayerManager& PlayerManager::Initialize(IMonsterWorld& w, Engine::Controller* controls, Framework::Color drawColor)
{
    playerController = controls;
    color = drawColor;
    darkSkillLevels = &w.DarkBiomassSkills();
    skillLevels = &w.LightBiomassSkills();
    // Sets the world, the node pool and the upgrade timer. Called by itself it leaves the
    // controller, colour and skill pointers as they were.
    InitializeForLoad(w);
    return *this;
}

void PlayerManager::InitializeForLoad(IMonsterWorld& w)
{
    world = &w;
    pendingNodes = std::make_unique<MonsterNodePool>(w, *this);
    passiveUpgradeTimeout = std::make_unique<Engine::TimeTracker>(w.Clock(), 8.0f);
    // The creatures in use fill the front of the pool, and -1 marks the rest as returned: with 3
    // of 5 in use the indices become 0, 1, 2, -1, -1.
    for (int i = 0; i < monsterPool.TotalCount(); ++i)
        monsterPool[i]->poolIndex = i < monsterPool.Count() ? i : -1;
}

Zividuz& PlayerManager::GetNewMonster()
{
    Zividuz* monster = nullptr;
    int index = -1;
    if (monsterPool.GetFree(monster, index)) {
        monster->OnRevive();
    } else {
        auto made = Engine::MakeOwned<Zividuz>();
        made->Initialize(*world, *this);
        monster = monsterPool.Add(std::move(made));
    }
    monster->poolIndex = index;
    return *monster;
}

Zividuz& PlayerManager::SpawnMonster(int biomassSize, Framework::Vector2 startPosition, bool startsInJar)
{
    Zividuz& m = GetNewMonster();
    m.CreateBiomassOfCertainSize(biomassSize, startPosition, startsInJar);
    return m;
}

Zividuz& PlayerManager::SpawnMonster(MonsterClass monsterClass, Framework::Vector2 startPosition, bool startsInJar)
{
    Zividuz& m = GetNewMonster();
    m.CreateClassBiomass(monsterClass, startPosition, startsInJar);
    return m;
}

Zividuz& PlayerManager::SpawnMonster(const std::vector<MonsterNode*>& nodes)
{
    Zividuz& m = GetNewMonster();
    m.CreateBiomassFromExistingStructure(nodes);
    return m;
}

Zividuz& PlayerManager::SpawnCocoon(Framework::Vector2 startPosition)
{
    Zividuz& m = SpawnMonster(MonsterClass::INFILTRATOR, startPosition, false);
    // The creature is built alive and then sent through its death at once, so the caller receives
    // one that has already died.
    m.Die();
    return m;
}

void PlayerManager::KillMonster(Zividuz& killed)
{
    // An index of -1 means the creature is not in use, so killing it a second time does nothing.
    if (killed.poolIndex == -1)
        return;
    Zividuz* takingPlace = nullptr;
    // Has to run before OnReturnToPool, because it fills in takingPlace, which the killed creature
    // is then told about.
    if (!monsterPool.ReturnToPool(killed.poolIndex, takingPlace))
        throw Engine::EngineException(desynchronized);
    killed.OnReturnToPool(takingPlace);
}

MonsterSkillState& PlayerManager::GetSkillLevels(MonsterClass flavor) const
{
    return FlavorBits(flavor) == MonsterClass::DARK ? *darkSkillLevels : *skillLevels;
}

void PlayerManager::SetPlayer(Zividuz* value)
{
    // The old player lets go of the controller before the new one gets it, so setting the same
    // creature again leaves it connected. Dark creatures are passed over on both sides.
    if (player && !IsDark(player->ClassSkills().CurrentClass()))
        player->SetController(nullptr);
    player = value;
    if (player && !IsDark(player->ClassSkills().CurrentClass()))
        player->SetController(playerController);
}

bool PlayerManager::IsPlayer(const Engine::GameObject* o) const
{
    // The possessed object counts too once possession lands.
    const auto* node = dynamic_cast<const MonsterNode*>(o);
    // Nodes are matched through their parent. A null object fails the cast, and a node returned to
    // its pool has no parent, so both give false.
    return node && player && node->parent == player;
}

Engine::GameObject* PlayerManagerSlot::SpawnMonster(MonsterClass monsterClass, Framework::Vector2 startPosition,
                                                    bool startsInJar)
{
    return &manager->SpawnMonster(monsterClass, startPosition, startsInJar);
}

Engine::GameObject* PlayerManagerSlot::SpawnMonster(int32_t biomassSize, Framework::Vector2 startPosition,
                                                    bool startsInJar)
{
    return &manager->SpawnMonster(biomassSize, startPosition, startsInJar);
}

void PlayerManagerSlot::set_Player(Engine::GameObject* monster)
{
    // An object of another type becomes null in the cast, which leaves the game without a player.
    manager->SetPlayer(dynamic_cast<Zividuz*>(monster));
}

Framework::Vector2 PlayerManager::_Followable_Position(float lerp)
{
    if (player && !player->IsDead())
        lastKnownPosition = player->FollowPosition(lerp);
    return lastKnownPosition;
}

Engine::AABB PlayerManager::get__Followable_AABB()
{
    if (player && !player->IsDead())
        return player->AABB();
    // Without a living player this is a 16 by 16 box around the last position that
    // _Followable_Position stored: (100, 50) gives 92, 42 to 108, 58.
    return {lastKnownPosition.X - 8, lastKnownPosition.Y - 8, lastKnownPosition.X + 8, lastKnownPosition.Y + 8};
}

Framework::Vector2 PlayerManager::get__Followable_ChamberPosition()
{
    if (player && !player->IsDead())
        lastKnownChamberPosition = player->CurrentPosition();
    return lastKnownChamberPosition;
}

Framework::Vector2 PlayerManager::get__Followable_Velocity()
{
    // Unlike the position, this does not ask whether the player is dead; the velocity is zero only
    // when there is no player.
    return player ? player->followVelocitySmoothed : Framework::Vector2();
}

void PlayerManager::OnChamberActivate()
{
    for (int i = 0; i < monsterPool.Count(); ++i)
        monsterPool[i]->OnChamberActivate();
}

void PlayerManager::Update()
{
    aliveCount = 0;
    for (int i = 0; i < monsterPool.Count();) {
        Zividuz* m = monsterPool[i];
        m->Update();
        // A creature can leave the pool during its own update. The index moves on only if the slot
        // still holds the same creature; otherwise whichever one sits there now is updated next
        // instead of being skipped.
        if (i < monsterPool.Count() && monsterPool[i] == m) {
            if (m->IsPlayable())
                ++aliveCount;
            ++i;
        }
    }
    // A completed level counts at least one creature as alive, even if none is playable any more.
    if (world->IsLevelCompleted())
        aliveCount = std::max(aliveCount, 1);
}

} // namespace Zividuz::Gameplay::Objects
