#pragma once
// The base of every place in a level from which play starts or continues (goals and hive
// places), and the one way checkpoints save the game.
#include "engine/objects/GameObject.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Reflection.h"

#include <cstdint>
#include <string>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Gameplay {
class GameWorld;
class OverworldState;
} // namespace Zividuz::Gameplay

namespace Zividuz::Gameplay::Objects::BaseObjects {

// What a checkpoint's save reaches of the running level world's save manager.
class ICheckpointSaves {
public:
    virtual ~ICheckpointSaves() = default;
    virtual bool CanSaveGame() = 0;
    // True when a save of the world into checkpoint slot 0 (and, with makeBackup, backup
    // slot 0) has started.
    virtual bool SaveCheckpoint(bool makeBackup) = 0;
};

// The level world's save manager (none while a stand-in holds the host's save slot: nothing
// can be saved).
class GameWorldCheckpointSaves final : public ICheckpointSaves {
public:
    explicit GameWorldCheckpointSaves(GameWorld& world) : world(&world) {}
    bool CanSaveGame() override;
    bool SaveCheckpoint(bool makeBackup) override;

private:
    GameWorld* world;
};

class Checkpoint : public Engine::GameObject, public Scene::LevelCheckpoint {
public:
    explicit Checkpoint(uint32_t interfaces);

    virtual Framework::Vector2 SpawnPosition() = 0;
    void ContinueFromMe() override = 0;
    void StartFromMe() override = 0;

    // The arrival point of a level entered from the overworld's last level.
    bool IsCheckpointActivatedOnStart(const OverworldState& overworld) const;

    // Never throws: true without saving outside the level world; else the save manager's answer.
    static bool Save(Engine::GameSystem* game, bool makeBackup);
    // The same through the seam; null stands for a game system that is not the level world.
    static bool Save(ICheckpointSaves* saves, bool makeBackup);

    uint32_t id = 0;
    bool isGateCheckpoint = false;
    std::string nextLevel;
    uint32_t entrancePreference = 0;

    static void Describe(Reflection::TypeBuilder<Checkpoint>& type);
};

} // namespace Zividuz::Gameplay::Objects::BaseObjects
