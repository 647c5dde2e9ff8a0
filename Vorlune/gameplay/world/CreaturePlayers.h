#pragma once
// The game world's player manager: the level's monsters spawn into the real creature pool, and
// the camera follows the player creature (or where it was last).
#include "engine/input/Controller.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/WorldPlayers.h"

namespace Zividuz::Gameplay {

class CreaturePlayers final : public WorldPlayers {
public:
    // `controller` steers the player creature and outlives the manager.
    CreaturePlayers(Engine::GameSystem& game, Engine::Controller& controller);
    // Without a manager until a restored one is adopted; its creatures' world is the one the
    // save's records restore them into.
    static Engine::Owned<CreaturePlayers> ForRestore(Engine::GameSystem& game);
    Objects::GameMonsterWorld& MonsterWorld() { return creatures; }
    void Adopt(Engine::Owned<Objects::PlayerManager> restored);

    Objects::PlayerManager& Manager() { return *manager; }
    // None while a restored one is still to be adopted.
    Objects::PlayerManager* ManagerIfAny() { return manager.get(); }
    int32_t SaveTo(Saves::DataInstances& instances) override;

    Engine::GameObject* SpawnMonster(Objects::MonsterClass monsterClass, Framework::Vector2 startPosition,
                                     bool startsInJar) override;
    Engine::GameObject* SpawnMonster(int32_t biomassSize, Framework::Vector2 startPosition, bool startsInJar) override;
    void set_Player(Engine::GameObject* monster) override;

    int32_t AliveCount() const override { return manager->AliveCount(); }
    int32_t Count() const override { return manager->Count(); }
    int32_t Allocated() const override { return manager->Allocated(); }
    void PreUpdate() override { manager->PreUpdate(); }
    void Update() override { manager->Update(); }
    void Draw(Graphics::BatchManager& batches) override { manager->Draw(batches); }
    void DrawAdditive(Graphics::BatchManager& batches) override { manager->DrawAdditive(batches); }
    void DrawUI(Graphics::BatchManager& batches) override { manager->DrawUI(batches); }

    Engine::GameObject& Followable() override { return *manager; }
    void SetLastKnownPosition(Framework::Vector2 position) override { manager->SetInitialPosition(position); }
    void SetTitleDisplayed(bool displayed) override { titleDisplayed = displayed; }
    void OnChamberActivate() override { manager->OnChamberActivate(); }
    int32_t PlayerNodeCount() const override;
    bool IsPlayerRecentlyHurt() const override;
    bool IsPlayerArmored() const override;

    bool titleDisplayed = false;

protected:
    void DisposeManaged() override
    {
        if (manager)
            manager->Dispose();
    }

private:
    struct RestoreTag {};
    CreaturePlayers(Engine::GameSystem& game, RestoreTag) : creatures(game) {}

    Objects::GameMonsterWorld creatures;
    Engine::Owned<Objects::PlayerManager> manager;
};

} // namespace Zividuz::Gameplay
