/*
 * Runs a level's creatures out of object pools and routes the player's control to one of them.
 * InitializeForLoad builds the helpers that the update and draw methods dereference, so it must
 * come before them. PreUpdate picks the controls layout and advances the possession; Update moves
 * worms, tadpoles and creatures and recounts the playable ones; the draw methods then show the
 * result. The player pointer is the central shared state: camera, HUD, underwater sound and birth
 * effect read it, and SetPlayer changes it. A running possession takes precedence over it for the
 * camera and the HUD. Killed creatures return to their pool and are handed out again, so an old
 * reference can come to name a different creature.
 */
#include "gameplay/objects/player/PlayerManager.h"

#include "gameplay/OverworldState.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"

#include "engine/errors/EngineException.h"
#include "engine/input/layouts/ControlsVariant.h"
#include "engine/input/PlayerControls.h"
#include "engine/objects/Interface.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/creature/MovementTentacle.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/SoundSystem.h"
#include "postprocessing/BirthEffect.h"
#include "graphics/BatchManager.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {
constexpr const char* desynchronized = "Something desynchronized in the MonsterManager.";
}

// Reuses the node freed last, or makes one when none is free. allNodes owns the nodes while
// freeNodes only borrows pointers, so a node in use is absent from freeNodes but still owned here.
MonsterNode& PlayerManager::MonsterNodePool::Get(Framework::Vector2 position, NodeResource resource)
{
    MonsterNode* node;
    if (!freeNodes.empty()) {
        node = freeNodes.back();
        freeNodes.pop_back();
    } else {
        allNodes.push_back(Engine::MakeOwned<MonsterNode>());
        node = allNodes.back().get();
        node->Initialize(*world, position, 10);
    }
    // A node from the hive costs one stored worm, for example 5 become 4. Free does not touch this
    // count itself, so giving a worm back is up to its caller.
    if (resource == NodeResource::HIVE)
        world->SetWormsStored(world->WormsStored() - 1);
    // New and reused nodes both pass through here. The teleport matters for a reused node, which
    // skipped Initialize and has not been given the new position yet.
    node->OnRevive();
    node->Body().TeleportTo(position);
    return *node;
}

void PlayerManager::MonsterNodePool::Free(MonsterNode& node)
{
    // The hook runs while parent is still set. Clearing parent afterwards keeps IsPlayer from
    // taking a free node for part of the player. Free a node once per Get: a second entry in
    // freeNodes would hand the same node to two callers.
    node.OnReturnToPool();
    node.parent = nullptr;
    freeNodes.push_back(&node);
}

PlayerManager::PlayerManager() : GameObject(Engine::Interface::FOLLOWABLE) {}

PlayerManager::~PlayerManager() = default;

// Sets the controller, colour and skill tables, which InitializeForLoad leaves as they are. They
// are stored first because InitializeForLoad ends by switching the layout on playerController.
PlayerManager& PlayerManager::Initialize(IMonsterWorld& w, Engine::Controller* controls, Framework::Color drawColor)
{
    playerController = controls;
    color = drawColor;
    darkSkillLevels = &w.DarkBiomassSkills();
    skillLevels = &w.LightBiomassSkills();
    InitializeForLoad(w);
    return *this;
}

void PlayerManager::InitializeForLoad(IMonsterWorld& w)
{
    world = &w;
    // An existing effect is kept if this runs again, as is the impersonation below; the node pool,
    // taunts and HUD are rebuilt each time.
    if (Postprocessing::IPostprocessingHost* effects = w.PostprocessingHost(); effects && !birthEffect)
        birthEffect = std::make_unique<Postprocessing::BirthEffect>(*effects);
    pendingNodes = std::make_unique<MonsterNodePool>(w, *this);
    taunts = std::make_unique<MonsterTauntSystem>(w, *this);
    passiveUpgradeTimeout = std::make_unique<Engine::TimeTracker>(w.Clock(), 8.0f);
    // One tadpole is made ahead and put in as a free entry, so the pool has one to revive before
    // it must allocate.
    auto spare = Engine::MakeOwned<Tadpole>();
    spare->Initialize(w, *this);
    tadpolePool.AddDead(std::move(spare));
    // The callback captures this, so the manager must stay at its address. The cast is unchecked,
    // so the timeout may only be scheduled with a handle to a Zividuz, as DelayChooseClosestPlayer
    // does.
    nextPlayerTimeout.emplace(w.Clock(), [this](Engine::Handle<> old) {
        ChooseClosestPlayer(static_cast<Zividuz*>(old.Value()));
    });
    switchCooldown.emplace(w.Clock(), 0.1f);
    // Starts the cooldown as already run out, so the first switch of creature need not wait 0.1 s.
    switchCooldown->Finish();
    if (!impersonation)
        impersonation = Engine::MakeOwned<PlayerImpersonation>(w, *this);
    possession = impersonation.get();
    wormSprites = &w.Sprites("Monsters/death_worm");
    hud = std::make_unique<HUD>(w, *this);
    if (Scene::Lighting* lighting = w.Lighting())
        baitLight = std::make_unique<Scene::Lighting::Light>(
            lighting->CreateLight(Framework::Vector2(), 100, 16, Framework::Color(24, 220, 255), true, 1.3f, 63));
    tmpMonsters.reserve(monsterPoolCapacity);
    // Live entries fill the front of a pool and free ones follow. With 2 live out of 4, the
    // indices become 0, 1, -1, -1.
    for (int i = 0; i < monsterPool.TotalCount(); ++i)
        monsterPool[i]->poolIndex = i < monsterPool.Count() ? i : -1;
    // Free entries keep -1, so a stale kill of one does nothing.
    for (int i = 0; i < tadpolePool.TotalCount(); ++i)
        tadpolePool[i]->poolIndex = i < tadpolePool.Count() ? i : -1;
    for (int i = 0; i < wormsRunningAway.TotalCount(); ++i)
        wormsRunningAway[i]->poolIndex = i < wormsRunningAway.Count() ? i : -1;
    SwitchControlsLayout();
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

// The creature is first built like a normal one and then dies at once, so the caller receives a
// dead creature.
Zividuz& PlayerManager::SpawnCocoon(Framework::Vector2 startPosition)
{
    Zividuz& m = SpawnMonster(MonsterClass::INFILTRATOR, startPosition, false);
    m.Die();
    return m;
}

void PlayerManager::KillMonster(Zividuz& killed)
{
    if (killed.poolIndex == -1)
        return;
    // The pool fills the freed slot with another live entry where needed and reports it in
    // takingPlace. That entry is passed on to the hook because its slot has changed.
    Zividuz* takingPlace = nullptr;
    if (!monsterPool.ReturnToPool(killed.poolIndex, takingPlace))
        throw Engine::EngineException(desynchronized);
    killed.OnReturnToPool(takingPlace);
}

Tadpole& PlayerManager::GetNewTadpole()
{
    Tadpole* tadpole = nullptr;
    int index = -1;
    if (tadpolePool.GetFree(tadpole, index)) {
        tadpole->OnRevive();
    } else {
        auto made = Engine::MakeOwned<Tadpole>();
        made->Initialize(*world, *this);
        // Read before Add, while the count still equals the slot the new tadpole will get: with 2
        // live ones it lands in slot 2.
        index = tadpolePool.Count();
        tadpole = tadpolePool.Add(std::move(made));
    }
    tadpole->poolIndex = index;
    return *tadpole;
}

Tadpole& PlayerManager::SpawnTadpole(Zividuz& parent, Framework::Vector2 aim)
{
    Tadpole& tadpole = GetNewTadpole();
    tadpole.Setup(parent, aim);
    return tadpole;
}

void PlayerManager::KillTadpole(Tadpole& killed)
{
    if (killed.poolIndex == -1)
        return;
    Tadpole* takingPlace = nullptr;
    if (!tadpolePool.ReturnToPool(killed.poolIndex, takingPlace))
        throw Engine::EngineException(desynchronized);
    killed.OnReturnToPool(takingPlace);
}

MonsterSkillState& PlayerManager::GetSkillLevels(MonsterClass flavor) const
{
    return FlavorBits(flavor) == MonsterClass::DARK ? *darkSkillLevels : *skillLevels;
}

void PlayerManager::SetPlayer(Zividuz* value)
{
    // The old creature lets go of the controller before the new one takes it, so two creatures do
    // not answer the same input. The order also matters when value is already the player: it is
    // detached and then attached again. Dark creatures are left out on both sides, so becoming the
    // player does not give them this controller.
    if (player && !IsDark(player->ClassSkills().CurrentClass()))
        player->SetController(nullptr);
    player = value;
    if (player && !IsDark(player->ClassSkills().CurrentClass()))
        player->SetController(playerController);
}

bool PlayerManager::IsPlayer(const Engine::GameObject* o) const
{
    // While a brain is occupied, the object it belongs to counts as the player too. Otherwise only
    // a node whose parent is the player matches; null fails both tests.
    if (o && impersonation && impersonation->OccupiedBrain && &impersonation->OccupiedBrain->Parent() == o)
        return true;
    const auto* node = dynamic_cast<const MonsterNode*>(o);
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
    manager->SetPlayer(dynamic_cast<Zividuz*>(monster));
}

bool PlayerManager::IsImpersonationRunning() const { return impersonation && impersonation->IsImpersonating(); }

void PlayerManager::DrawImpersonationBackground(Graphics::BatchManager& batches)
{
    if (impersonation)
        impersonation->DrawBackground(CreatureBatches::Of(batches));
}

Framework::Vector2 PlayerManager::_Followable_Position(float lerp)
{
    if (IsImpersonationRunning())
        return impersonation->Followable_Position(lerp);
    // Refreshes the stored position while the player lives, so the camera stays at the last place
    // once it is dead or unset. The box in get__Followable_AABB falls back on this same value.
    if (player && !player->IsDead())
        lastKnownPosition = player->FollowPosition(lerp);
    return lastKnownPosition;
}

Engine::AABB PlayerManager::get__Followable_AABB()
{
    if (IsImpersonationRunning())
        return impersonation->Followable_AABB();
    if (player && !player->IsDead())
        return player->AABB();
    // A box of 16 by 16 around the last position: at (100, 50) it spans (92, 42) to (108, 58).
    return {lastKnownPosition.X - 8, lastKnownPosition.Y - 8, lastKnownPosition.X + 8, lastKnownPosition.Y + 8};
}

Framework::Vector2 PlayerManager::get__Followable_ChamberPosition()
{
    if (IsImpersonationRunning())
        return impersonation->Followable_ChamberPosition();
    if (player && !player->IsDead())
        lastKnownChamberPosition = player->CurrentPosition();
    return lastKnownChamberPosition;
}

Framework::Vector2 PlayerManager::get__Followable_Velocity()
{
    if (IsImpersonationRunning())
        return impersonation->Followable_Velocity();
    // Unlike the position, this has no test for death: a dead player still gives its smoothed
    // velocity, and only an unset one gives zero.
    return player ? player->followVelocitySmoothed : Framework::Vector2();
}

void PlayerManager::OnChamberActivate()
{
    for (int i = 0; i < monsterPool.Count(); ++i)
        monsterPool[i]->OnChamberActivate();
}

void PlayerManager::Update()
{
    if (birthEffect)
        birthEffect->SetLevel(player ? static_cast<float>(player->isInJar) * 0.1f : 0.0f);
    // A worm that arrived moved the pool's last one into its slot: visit it again (tadpoles alike).
    for (int i = 0; i < wormsRunningAway.Count();) {
        WormRunningAway* w = wormsRunningAway[i];
        w->Update();
        if (i < wormsRunningAway.Count() && wormsRunningAway[i] == w)
            ++i;
    }
    for (int i = 0; i < tadpolePool.Count();) {
        Tadpole* t = tadpolePool[i];
        t->Update();
        if (i < tadpolePool.Count() && tadpolePool[i] == t)
            ++i;
    }
    aliveCount = 0;
    // The index advances only if the slot still holds the creature just updated. With A, B, C
    // live, if A leaves during its update and C moves into slot 0, C is updated next and then B. A
    // creature that left its slot is not counted as alive.
    for (int i = 0; i < monsterPool.Count();) {
        Zividuz* m = monsterPool[i];
        m->Update();
        if (i < monsterPool.Count() && monsterPool[i] == m) {
            if (m->IsPlayable())
                ++aliveCount;
            ++i;
        }
    }
    // A completed level reports at least one living creature even when none is left. The timeout
    // also stands still then, so a pending choice of the next player does not happen.
    if (world->IsLevelCompleted())
        aliveCount = std::max(aliveCount, 1);
    else if (nextPlayerTimeout->IsActive())
        nextPlayerTimeout->Update();
    if (!world->IsHUDHidden()) {
        if (IsImpersonationRunning())
            hud->ProgressAnimation();
        else if (player)
            hud->Update(*player);
    }
    taunts->Update();
    if (player) {
        if (Sounds::SoundSystem* sounds = world->SoundSystem())
            sounds->SetUnderwater(IsUnderwater(player->underwaterCounter, player->NodeCount()));
    }
}

bool PlayerManager::IsUnderwater(int32_t submergedNodes, int32_t nodeCount)
{
    // Half the count rounded half to even (the default rounding mode).
    return submergedNodes > static_cast<int32_t>(std::nearbyint(static_cast<double>(nodeCount) * 0.5));
}

void PlayerManager::SwitchControlsLayout()
{
    Engine::ControlsVariant variant = Engine::ControlsVariant::MONSTER;
    if (IsImpersonationRunning() && impersonation->OccupiedBrain)
        variant = impersonation->OccupiedBrain->controlsVariant;
    // The cast yields null for a missing controller or one of another kind, and the layout is then
    // left alone.
    if (auto* controls = dynamic_cast<Engine::PlayerControls*>(playerController))
        controls->SwitchToVariant(variant);
}

void PlayerManager::PreUpdate()
{
    // The layout is chosen before the possession advances, so a possession that starts or ends in
    // the update below changes the layout at the next call.
    SwitchControlsLayout();
    impersonation->Update();
}

void PlayerManager::ChooseNextPlayer(Zividuz* oldPlayer, int direction)
{
    if (!switchCooldown->IsFinished())
        return;
    // The cooldown restarts before a candidate is sought, so an attempt that finds none also uses
    // up the 0.1 s.
    switchCooldown->Set();
    if (!oldPlayer || oldPlayer->IsDead()) {
        if (monsterPool.Count() > 0)
            SetPlayer(monsterPool[0]);
        return;
    }
    tmpMonsters.clear();
    int index = -1;
    for (int i = 0; i < monsterPool.Count(); ++i) {
        Zividuz* m = monsterPool[i];
        if (m->IsDead() || !m->IsPlayable())
            continue;
        if (m == oldPlayer)
            index = static_cast<int>(tmpMonsters.size());
        tmpMonsters.push_back(m);
    }
    // The index stays -1 when the old player is alive but not playable, and the player is then
    // unchanged.
    if (index >= 0) {
        const int count = static_cast<int>(tmpMonsters.size());
        // Wraps at both ends. With 3 candidates, index 0 and direction -1, (0 + 3 - 1) % 3 is 2,
        // the last one. The second addition keeps the result from being negative for larger steps
        // back. A lone candidate comes out as itself.
        Zividuz* next = tmpMonsters[static_cast<size_t>(((index + count + direction) % count + count) % count)];
        SetPlayer(next);
        next->SetAim(*oldPlayer);
    }
    tmpMonsters.clear();
}

void PlayerManager::ChooseClosestPlayer(Zividuz* oldPlayer)
{
    if (!oldPlayer)
        return;
    const Framework::Vector2 from = oldPlayer->FollowPosition(0);
    Zividuz* best = nullptr;
    float bestDistance = 0;
    for (int i = 0; i < monsterPool.Count(); ++i) {
        Zividuz* m = monsterPool[i];
        if (m == oldPlayer || m->IsDead())
            continue;
        const float d = Framework::Vector2::DistanceSquared(m->FollowPosition(0), from);
        // Squared distances give the same order without a square root. The strict comparison keeps
        // the creature earlier in the pool on a tie, and the test of best lets the first candidate
        // in whatever its distance.
        if (!best || d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    }
    if (best) {
        SetPlayer(best);
        best->SetAim(*oldPlayer);
    }
}

void PlayerManager::DelayChooseClosestPlayer()
{
    // The pointer is saved before SetPlayer clears it. It waits in a handle, since the creature
    // may be gone after 2 s; ChooseClosestPlayer does nothing when it gets null.
    Zividuz* old = player;
    SetPlayer(nullptr);
    nextPlayerTimeout->Schedule(2.0, Engine::Handle<>(old));
}

bool PlayerManager::IsAble() const
{
    if (!player)
        return false;
    if (player->IsDead())
        return true;
    return player->ClassSkills().CanUseSkill() && !player->IsHurtCooldown();
}

void PlayerManager::NotifyKill(Framework::Vector2) { world->NotifyKill(); }

void PlayerManager::Control(Engine::Handle<> brainyObject)
{
    Engine::GameObject* o = brainyObject.Value();
    if (!o || !o->Is(Engine::Interface::HAS_BRAIN) || !playerController || !impersonation)
        return;
    // Reached only after all the checks above, so a refused call leaves specialPlayer as it was.
    impersonation->Impersonate(playerController, o, nullptr, false, true, false);
    specialPlayer = brainyObject;
}

bool PlayerManager::IsHurt() const { return player && player->IsHurt(); }

void PlayerManager::Draw(Graphics::BatchManager& batches)
{
    if (player && birthEffect) {
        // The effect is placed on the player before it is scheduled, and it is scheduled only
        // while there is a player.
        birthEffect->position = player->currentPosition;
        world->SchedulePostprocessing(*birthEffect);
    }
    // The worms and the possession come with their parts.
    batches.BeginFastSpritePixel();
    for (int i = 0; i < wormsRunningAway.Count(); ++i)
        wormsRunningAway[i]->Draw(*wormSprites, batches);
    for (int i = 0; i < monsterPool.Count(); ++i)
        monsterPool[i]->Draw(batches, color);
    for (int i = 0; i < tadpolePool.Count(); ++i)
        tadpolePool[i]->Draw(batches);
    batches.EndFastSpritePixel();
    // Drawn after the shared sprite pass has ended, since worms, creatures and tadpoles are drawn
    // inside that pass and the possession is not.
    if (impersonation)
        impersonation->Draw(batches);
}

void PlayerManager::DisposeManaged()
{
    if (impersonation)
        impersonation->Dispose();
    if (birthEffect)
        birthEffect->Dispose();
}

void PlayerManager::DrawAdditive(Graphics::BatchManager& batches)
{
    for (int i = 0; i < monsterPool.Count(); ++i)
        monsterPool[i]->DrawAdditive(batches);
    taunts->Draw(batches);
}

void PlayerManager::DrawUI(Graphics::BatchManager& batches)
{
    // Comes before the test for a hidden HUD, so the upgrade message is drawn even then.
    DrawUpgradeMessage(batches);
    if (!hud || world->IsHUDHidden())
        return;
    if (IsImpersonationRunning())
        hud->DrawImpersonation(*impersonation, batches);
    else if (player)
        hud->Draw(*player, batches);
}

void PlayerManager::ContinueFromPreviousLevel(BaseObjects::Checkpoint& checkpoint, const OverworldState& overworld,
                                              bool spawnImmediately)
{
    // The old creature is killed before the new one spawns. Without spawnImmediately no new player
    // is set here.
    if (Zividuz* current = Player())
        current->KillMe(false);
    if (spawnImmediately)
        SetPlayer(&SpawnMonster(overworld.LastMonsterSize, checkpoint.SpawnPosition(), false));
}

} // namespace Zividuz::Gameplay::Objects
