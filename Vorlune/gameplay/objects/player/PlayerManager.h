#pragma once
// Owns the level's creatures and its pool of free nodes, and knows which creature the player
// steers.
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/objects/ObjectPool.h"
#include "engine/time/Timeout.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/player/HUDUpgradeAnimations.h"
#include "scene/lighting/Lighting.h"
#include "gameplay/objects/creature/MonsterNodeResource.h"
#include "vocabulary/SkillUpgradeType.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Engine {
class Controller;
class IBatches;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Postprocessing {
class BirthEffect;
}

namespace Zividuz::Gameplay {
class OverworldState;
}
namespace Zividuz::Gameplay::Objects::BaseObjects {
class Checkpoint;
}

namespace Zividuz::Gameplay::Objects {

class ICreaturePossession;
class WormHive;
class IMonsterWorld;
class MonsterNode;
class MonsterSkillState;
class MonsterTauntSystem;
class PlayerImpersonation;
class Zividuz;

class HUD;
class PlayerManager : public Engine::GameObject {
public:
    // Where a node comes from or goes back to: the stored-worm reserve, or nowhere.
    using NodeResource = MonsterNodeResource;

    // Free nodes, handed out revived and placed.
    class MonsterNodePool {
    public:
        MonsterNodePool(IMonsterWorld& world, PlayerManager& manager) : world(&world), manager(&manager)
        {
            freeNodes.reserve(32);
            allNodes.reserve(32);
        }
        MonsterNode& Get(Framework::Vector2 position, NodeResource resource);
        void Free(MonsterNode& node);
        int FreeCount() const { return static_cast<int>(freeNodes.size()); }

    private:
        IMonsterWorld* world;
        PlayerManager* manager;
        std::vector<MonsterNode*> freeNodes;
        std::vector<Engine::Owned<MonsterNode>> allNodes;
    };

    // A worm that wriggles along a curve from where biomass was lost to a hive place or to a
    // creature pulling a cut-off part back. Not saved.
    class WormRunningAway : public Engine::GameObject {
    public:
        explicit WormRunningAway(PlayerManager& owner) : GameObject(0), manager(&owner) {}
        void Start(Framework::Vector2 at, Zividuz& targetMonster);
        void Start(Framework::Vector2 at, WormHive& targetHive);
        void Update();
        void Draw(Graphics::SpriteCollection& sprite, Graphics::BatchManager& batches) const;
        void KillMe();
        void OnRevive()
        {
            time = 0;
            speed = 0;
        }
        void OnReturnToPool(WormRunningAway* takingPlace);
        // The creature's position while its handle resolves, else the hive's, else (0, 0).
        Framework::Vector2 Destination() const;

        PlayerManager* manager;
        int32_t poolIndex = -1;
        Framework::Vector2 oldPosition, position, direction{1, 0};
        Framework::Vector2 startPosition, bezierPosition1, bezierPosition2;
        WormHive* targetHivePlace = nullptr;
        Engine::Handle<> regrowingMonster;
        float time = 0;
        float speed = 0;
        float invDistance = 0;
        float spriteOffset = 0;

    private:
        void StartCore(Framework::Vector2 at, Framework::Vector2 destination);
    };

    static constexpr int monsterPoolCapacity = 4;

    PlayerManager();
    ~PlayerManager() override;
    // The members the save record binds (CreatureData.cpp).
    static void Describe(Reflection::TypeBuilder<PlayerManager>& type);

    PlayerManager& Initialize(IMonsterWorld& world, Engine::Controller* playerController, Framework::Color color);
    void InitializeForLoad(IMonsterWorld& world);

    Zividuz& GetNewMonster();
    Zividuz& SpawnMonster(int biomassSize, Framework::Vector2 startPosition, bool startsInJar);
    Zividuz& SpawnMonster(MonsterClass monsterClass, Framework::Vector2 startPosition, bool startsInJar);
    Zividuz& SpawnMonster(const std::vector<MonsterNode*>& nodes);
    Zividuz& SpawnCocoon(Framework::Vector2 startPosition);
    // A run continued from the previous level: the current player dies without worms and, with
    // spawnImmediately, a creature of the overworld's last size takes its place at the checkpoint.
    void ContinueFromPreviousLevel(BaseObjects::Checkpoint& checkpoint, const OverworldState& overworld,
                                   bool spawnImmediately);
    void KillMonster(Zividuz& killed);
    Tadpole& GetNewTadpole();
    Tadpole& SpawnTadpole(Zividuz& parent, Framework::Vector2 aim);
    // Nothing for a free tadpole; a slot the pool does not hold raises the desync error.
    void KillTadpole(Tadpole& killed);
    int TadpoleCount() const { return tadpolePool.Count(); }
    int TadpolesAllocated() const { return tadpolePool.TotalCount(); }
    Tadpole* TadpoleAt(int i) const { return tadpolePool[i]; }

    MonsterSkillState& GetSkillLevels(MonsterClass flavor) const;
    Zividuz* Player() const { return player; }
    void SetPlayer(Zividuz* value);
    bool IsPlayer(const Zividuz* m) const { return m && m == player; }
    // A node of the player creature.
    bool IsPlayer(const Engine::GameObject* o) const;
    int Count() const { return monsterPool.Count(); }
    int Allocated() const { return monsterPool.TotalCount(); }
    int32_t AliveCount() const { return aliveCount; }
    Zividuz* operator[](int i) const { return monsterPool[i]; }

    void PreUpdate();
    void Update();
    // The player's controls pass to the next playable creature (direction +1 or -1); at most
    // once per 0.1 s.
    void ChooseNextPlayer(Zividuz* oldPlayer, int direction);
    // The closest other living creature becomes the player; none: the player stays unset.
    void ChooseClosestPlayer(Zividuz* oldPlayer);
    // Unsets the player and chooses the closest creature 2 s later.
    void DelayChooseClosestPlayer();
    // No player: false; a dead player: true; else its skills can be used and it is not hurt.
    bool IsAble() const;
    bool IsHurt() const;
    // A human died: the music hears of the kill.
    void NotifyKill(Framework::Vector2 position);
    // The player's controller takes over the brain of the object the handle names (a level
    // script's, or the ultimate impersonation's), which becomes specialPlayer; nothing when the
    // handle does not resolve to an object with a brain or there is no player controller.
    void Control(Engine::Handle<> brainyObject);
    // The object the player was last made to control.
    Engine::Handle<> specialPlayer;
    // The underwater sound: more than half the nodes submerged, half rounded half to even.
    static bool IsUnderwater(int32_t submergedNodes, int32_t nodeCount);
    bool IsImpersonationRunning() const;
    PlayerImpersonation& Impersonation() const { return *impersonation; }
    // The possession's rope, in the background object layer.
    void DrawImpersonationBackground(Graphics::BatchManager& batches);
    // What the creatures reach of possession: the manager's own PlayerImpersonation, or a
    // stand-in a test installs.
    ICreaturePossession* possession = nullptr;

    // Death worms: a node lost at deathPosition stores one worm; four worms run from
    // startPosition to a creature pulling a cut-off part back.
    void SpawnDeathWormSwarm(Framework::Vector2 deathPosition);
    void SpawnDeathWormSwarm(Framework::Vector2 startPosition, Zividuz& targetMonster);
    // A free pooled worm (or a new one), reset.
    WormRunningAway& GetWorm();
    // Nothing for a free worm; a slot the pool does not hold raises the desync error.
    void KillWorm(WormRunningAway& killed);
    int WormCount() const { return wormsRunningAway.Count(); }
    WormRunningAway* WormAt(int i) const { return wormsRunningAway[i]; }

    // The monster layer's sprite pass, the additive pass and the interface pass.
    void Draw(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    void DrawUI(Graphics::BatchManager& batches);
    void SetInitialPosition(Framework::Vector2 position) { lastKnownPosition = position; }
    // Every live creature hears of the chamber the camera entered.
    void OnChamberActivate();

    // What the camera follows: the possession while one runs, else the player creature while
    // it lives, else where it was last.
    Vector2 _Followable_Position(float lerp) override;
    Engine::AABB get__Followable_AABB() override;
    Vector2 get__Followable_ChamberPosition() override;
    Vector2 get__Followable_Velocity() override;

    // Upgrades (PlayerManagerUpgrades.cpp). UpgradeSkillTypes applies an upgrade container's
    // upgrade to the normal flavour and shows its message; a value outside 0 to 13 (a level can
    // carry any) changes nothing and writes an error line.
    void UpgradeSkillTypes(SkillUpgradeType upgrade);
    void CloseUpgradeMessage() { lastUpgradedSkill = SkillUpgradeType::NONE; }
    // The first step of the interface pass: the message of the last upgrade.
    void DrawUpgradeMessage(Engine::IBatches& batches);
    SkillUpgradeType upgradedType = SkillUpgradeType::NONE;
    SkillUpgradeType lastUpgradedSkill = SkillUpgradeType::NONE;
    // 8 s: how long the message of a passive upgrade stays.
    std::unique_ptr<Engine::TimeTracker> passiveUpgradeTimeout;
    HUDUpgradeAnimations hudAnimations;
    // Eaten food toward new nodes: every foodPerNewNode eaten parts grow one.
    static constexpr int32_t foodPerNewNode = 2;
    int32_t foodCollected = 0;
    // The light at the grab tendril's tip, made at load while the level has lighting.
    std::unique_ptr<Scene::Lighting::Light> baitLight;
    // The heads-up display, made when the level loads.
    std::unique_ptr<HUD> hud;

    // The roar through the level's pipes.
    MonsterTauntSystem& Taunts() const { return *taunts; }
    MonsterNodePool& PendingNodes() { return *pendingNodes; }
    // Null in a world without screen effects.
    Postprocessing::BirthEffect* BirthEffect() const { return birthEffect.get(); }
    IMonsterWorld& World() const { return *world; }
    Framework::Color color;
    // "Monsters/death_worm", the frames of the worms that run away.
    Graphics::SpriteCollection* wormSprites = nullptr;
    Engine::Controller* playerController = nullptr;
    bool isInitialPosition = false;

protected:
    void DisposeManaged() override;

private:
    friend class PlayerManagerData;
    // The player's controls take the creature's layout.
    void SwitchControlsLayout();

    IMonsterWorld* world = nullptr;
    Engine::ObjectPool<Zividuz> monsterPool{monsterPoolCapacity};
    Engine::ObjectPool<Tadpole> tadpolePool{2};
    Engine::ObjectPool<WormRunningAway> wormsRunningAway{16};
    Zividuz* player = nullptr;
    int32_t aliveCount = 0;
    Framework::Vector2 lastKnownPosition;
    Framework::Vector2 lastKnownChamberPosition;
    MonsterSkillState* skillLevels = nullptr;
    MonsterSkillState* darkSkillLevels = nullptr;
    std::unique_ptr<MonsterNodePool> pendingNodes;
    std::unique_ptr<MonsterTauntSystem> taunts;
    Engine::Owned<PlayerImpersonation> impersonation;
    std::optional<Engine::TimeTracker> switchCooldown;
    std::optional<Engine::Timeout<Engine::Handle<>>> nextPlayerTimeout;
    std::vector<Zividuz*> tmpMonsters;
    std::unique_ptr<Postprocessing::BirthEffect> birthEffect;
};

// The player manager in the level's manager slot, where the object factory spawns monsters.
class PlayerManagerSlot final : public Scene::LevelPlayerManager {
public:
    explicit PlayerManagerSlot(Engine::Owned<PlayerManager> manager) : manager(std::move(manager)) {}
    PlayerManager& Manager() const { return *manager; }
    int32_t AliveCount() const override { return manager->AliveCount(); }
    void PreUpdate() override { manager->PreUpdate(); }
    void Update() override { manager->Update(); }
    void Draw(Graphics::BatchManager& batches) override { manager->Draw(batches); }
    void DrawAdditive(Graphics::BatchManager& batches) override { manager->DrawAdditive(batches); }
    void DrawUI(Graphics::BatchManager& batches) override { manager->DrawUI(batches); }
    void DrawImpersonationBackground(Graphics::BatchManager& batches) override
    {
        manager->DrawImpersonationBackground(batches);
    }
    Engine::GameObject* SpawnMonster(MonsterClass monsterClass, Framework::Vector2 startPosition,
                                     bool startsInJar) override;
    Engine::GameObject* SpawnMonster(int32_t biomassSize, Framework::Vector2 startPosition, bool startsInJar) override;
    // A monster of this manager; anything else unsets the player.
    void set_Player(Engine::GameObject* monster) override;

protected:
    void DisposeManaged() override { manager->Dispose(); }

private:
    Engine::Owned<PlayerManager> manager;
};

} // namespace Zividuz::Gameplay::Objects
