#pragma once
// The scout drone's mind. After a deployment it climbs for half a second; then it hunts the
// object it was told to follow along the level's flying paths and, once it sees the target
// close by or reaches the end of a complete path, charges straight at it (offensiveAction arms
// the drone's fuse and saw) until a wall breaks the line. Without a target it hovers back to
// where it last was.
#include "engine/objects/Handle.h"
#include "engine/time/PIDController.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/ai/AIController.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Reflection {
template <class T>
class TypeBuilder;
}
namespace Zividuz::Scene {
class PathFollower;
}
namespace Zividuz::Gameplay::Objects {
class IMachineWorld;
class ScoutDrone;
} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::AI {

class ScoutDroneController : public AIController<Objects::ScoutDrone> {
public:
    using Vector2 = Framework::Vector2;
    static constexpr Vector2 deploymentDirection{0, -1};
    static constexpr int32_t maxPathNodes = 1024;
    static constexpr float crawlerSpeed = 120.0f;
    static constexpr float goalJump = 128.0f;
    static constexpr float sightRange = 256.0f;
    static constexpr float deploymentSeconds = 0.5f;

    struct Data : Saves::DataModel<ScoutDroneController> {
        Saves::Ref followedObject;
        Vector2 attackDirection;
        Vector2 lastPosition;
        float heuristicMultiplier = 1.5f;
        bool offensiveAction = false;
        bool isAlarmed = false;
        void OnSave(Saves::DataInstances& instances, ScoutDroneController& controller) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ScoutDroneController& controller) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    ScoutDroneController();
    ~ScoutDroneController() override;
    static void Describe(Reflection::TypeBuilder<ScoutDroneController>& type);

    void Initialize(Objects::IMachineWorld& world, float heuristicMultiplier);
    // Needs the level's pathfinder; refuses to run without one.
    void InitializeForLoad(Objects::IMachineWorld& world);
    void Follow(Engine::Handle<> handle);
    // Where a new drone hovers until it is told to follow something.
    void SetHome(Vector2 position) { lastPosition = pathfinderEnemyPosition = position; }
    void Chase();

    void Update() override;
    void DrawDebug() override {}
    void Reset() override;

    Engine::Handle<> FollowedObject() const { return followedObject; }
    Vector2 LastPosition() const { return lastPosition; }
    Vector2 PathfinderEnemyPosition() const { return pathfinderEnemyPosition; }
    Vector2 VelocityCorrection() const { return velocityCorrection; }
    Vector2 AttackDirection() const { return attackDirection; }
    float HeuristicMultiplier() const { return heuristicMultiplier; }
    bool IsClimbing() const { return deploymentTimer && !deploymentTimer->IsFinished(); }
    Scene::PathFollower* Follower() const { return pathFollower.get(); }

private:
    // The path follower restarted at the drone: no path, recalculation asked for.
    void RestartPath(Vector2 at);

    Objects::IMachineWorld* world = nullptr;
    std::unique_ptr<Scene::PathFollower> pathFollower;
    Engine::PIDController controller1{2, 0, 14};
    Engine::PIDController controller2{2, 0, 9};
    std::optional<Engine::TimeTracker> deploymentTimer;
    Vector2 lastPosition;
    Vector2 pathfinderEnemyPosition;
    Vector2 velocityCorrection;
    Vector2 attackDirection;
    float heuristicMultiplier = 1.5f;
    Engine::Handle<> followedObject;
};

} // namespace Zividuz::Gameplay::AI
