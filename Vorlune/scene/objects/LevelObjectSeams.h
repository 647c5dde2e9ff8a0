#pragma once
// What the level reaches of the gameplay objects and managers it places: small interfaces that
// the gameplay classes implement beside GameObject (the factory reaches them by cross-cast).
#include "vocabulary/HiveCheckpointActivationState.h"
#include "vocabulary/HumanConfig.h"
#include "vocabulary/MonsterClass.h"
#include "engine/math/AABB.h"
#include "scene/ILevelWorld.h"

#include "Vector2.h"

#include <cstdint>
#include <string>

namespace Zividuz::Engine {
class GameObject;
}
namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Scene {

// The level's player manager: the monsters of the level file.
class LevelPlayerManager : public LevelManager {
public:
    // The largest "Depth" a level file may give a monster: the value comes from downloaded
    // files, and any larger one fails the load.
    static constexpr int32_t maxSpawnDepth = 32;

    virtual Engine::GameObject* SpawnMonster(Gameplay::Objects::MonsterClass monsterClass,
                                             Framework::Vector2 startPosition, bool startsInJar) = 0;
    virtual Engine::GameObject* SpawnMonster(int32_t biomassSize, Framework::Vector2 startPosition,
                                             bool startsInJar) = 0;
    // Makes the monster the player's.
    virtual void set_Player(Engine::GameObject* monster) = 0;
};

// The level's human manager: a human from its pool, feet at the position, kept by the manager.
class LevelHumanManager : public LevelManager {
public:
    virtual Engine::GameObject* GetNewHuman(Framework::Vector2 feetPosition,
                                            const Gameplay::Objects::HumanConfig& config) = 0;
};

// The level's cocoon manager.
class LevelCocoonManager : public LevelManager {
public:
    virtual Engine::GameObject* CreateCocoon(Framework::Vector2 position) = 0;
};

// A human as the level poses it for a corpse of the level file.
class LevelHuman {
public:
    enum class CorpsePart { UPPER, MIDDLE, LOWER };
    virtual ~LevelHuman() = default;
    virtual void set_IsPlatformerPhysics(bool value) = 0;
    // Teleports the one physical point of the corpse's upper, middle or lower body.
    virtual void TeleportCorpsePart(CorpsePart part, Framework::Vector2 position) = 0;
    // Dies without the effects of a death.
    virtual void DieQuietly() = 0;
    // A disabled human neither thinks nor moves (the creature's ultimate possession holds it).
    virtual void SetEnabled(bool value) = 0;
};

// A portal, linked by the level to the portal registered under a name.
class LevelPortal {
public:
    virtual ~LevelPortal() = default;
    virtual void ConnectTo(const std::string& portalName) = 0;
};

// A checkpoint as the game world enters it when a level starts: from it (a first start), or
// continuing through it with the creature carried over from the previous level.
class LevelCheckpoint {
public:
    virtual ~LevelCheckpoint() = default;
    virtual void StartFromMe() = 0;
    virtual void ContinueFromMe() = 0;
};

// What the level's checkpoint count and the hive place's chamber reach of a hive place.
class LevelHivePlace {
public:
    virtual ~LevelHivePlace() = default;
    virtual void OnChamberActivate() = 0;
    virtual void OnChamberDeactivate() = 0;
    // Once every object of the level exists (after a file load and after a restore).
    virtual void OnLevelLoad() {}
    // Each step and frame while its chamber is current.
    virtual void Update() = 0;
    virtual void Draw(Graphics::BatchManager& batches) = 0;
    virtual void DrawPendingCorruption() = 0;
    bool isEntry = false;
    bool isOverworldEntry = false;
    uint32_t unlockedGoalID = 0;
    Gameplay::Objects::HiveCheckpointActivationState activationState =
        Gameplay::Objects::HiveCheckpointActivationState::OVERWORLD_COVER_DESTRUCTION;
};

// A water object of the level's water layer: stepped by the level's update, made ready for
// the wind of each chamber that becomes active and drawn by the level's water pass while its
// box overlaps the camera's view.
class LevelWater {
public:
    virtual ~LevelWater() = default;
    virtual void Update() = 0;
    virtual void PrecomputeSwells() = 0;
    virtual const Engine::AABB& Box() const = 0;
    virtual void Draw(Graphics::BatchManager& batches) = 0;
};

// What a jammer asks of a receiver on its channel.
class LevelJammerReceiver {
public:
    virtual ~LevelJammerReceiver() = default;
    virtual bool IsBypassed() const = 0;
    // The Input of the receiver's filter circuit node.
    virtual float FilterInput() const = 0;
};

} // namespace Zividuz::Scene
