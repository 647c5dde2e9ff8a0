#pragma once
#include "engine/objects/GameObject.h"
#include "scene/ILevelWorld.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Scene {
class Level;
}

namespace Zividuz::Gameplay {

// The player manager as the game world uses it: where the level's monsters spawn, what the
// camera follows, the creature counts, the start position and the title flag.
class WorldPlayers : public Scene::LevelPlayerManager {
public:
    // What the camera follows in NORMAL mode.
    virtual Engine::GameObject& Followable() = 0;
    virtual void SetLastKnownPosition(Framework::Vector2 position) = 0;
    virtual void SetTitleDisplayed(bool displayed) = 0;
    // Every monster of the pool hears of the newly active chamber.
    virtual void OnChamberActivate() = 0;
    // The player creature's node count; −1 without one.
    virtual int32_t PlayerNodeCount() const { return -1; }
    // The player creature's hurt timer runs, or it is armoured; false without one.
    virtual bool IsPlayerRecentlyHurt() const { return false; }
    virtual bool IsPlayerArmored() const { return false; }
};

// For worlds without creatures: one living creature standing at the level's marker
// "init_cam_position" (else (0, 0)); a level's monster spawns become that marker.
class StandInPlayers final : public WorldPlayers {
public:
    explicit StandInPlayers(Scene::Level& level) : marker(level) {}

    Engine::GameObject* SpawnMonster(Objects::MonsterClass, Framework::Vector2, bool) override { return &marker; }
    Engine::GameObject* SpawnMonster(int32_t, Framework::Vector2, bool) override { return &marker; }
    void set_Player(Engine::GameObject*) override {}

    int32_t AliveCount() const override { return 1; }
    Engine::GameObject& Followable() override { return marker; }
    int32_t Count() const override { return 1; }
    int32_t Allocated() const override { return 1; }
    void SetLastKnownPosition(Framework::Vector2 position) override { lastKnownPosition = position; }
    void SetTitleDisplayed(bool displayed) override { titleDisplayed = displayed; }
    void OnChamberActivate() override {}

    Framework::Vector2 lastKnownPosition;
    bool titleDisplayed = false;

private:
    class Marker final : public Engine::GameObject {
    public:
        explicit Marker(Scene::Level& level);
        Vector2 _Followable_Position(float lerp) override;
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 get__Followable_Velocity() override { return {}; }
        Engine::AABB get__Followable_AABB() override;

    private:
        Scene::Level& level;
    };
    Marker marker;
};

} // namespace Zividuz::Gameplay
