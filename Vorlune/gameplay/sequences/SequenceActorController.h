#pragma once
// Moves a sequence's actor (a walking human or a floating machine) toward a point without
// player input: the actor reads its inputs from this controller, the sequence calls Follow or
// FollowFloat once per step with the destination.
#include "engine/input/Controller.h"
#include "engine/time/PIDController.h"
#include "engine/time/TimeTracker.h"
#include "scene/paths/PathFollower.h"
#include "scene/paths/Pathfinder.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Zividuz::Engine {
class GameObject;
}
namespace Zividuz::Graphics {
class PixelBatch;
}

namespace Zividuz::Gameplay::Sequences {

class ISequenceWorld;

class SequenceActorController final : public Engine::Controller {
public:
    using Vector2 = Framework::Vector2;

    static constexpr uint64_t humanWallMask = 0x81081;
    static constexpr uint64_t floaterWallMask = 0x81041;
    static constexpr float wallClearance = 30.0f;

    SequenceActorController& Initialize(ISequenceWorld& world, Scene::Pathfinder& pathfinder,
                                        Scene::Pathfinder::OnNeighborsRequest neighborsRequest, float heuristicMultiplier,
                                        float crawlerSpeed, int32_t maxPathLength, float followDelay);
    Engine::PIDController& SetupController1(float kP, float kI, float kD);
    Engine::PIDController& SetupController2(float kP, float kI, float kD);
    void SetOwner(Engine::GameObject* object);
    // True when the human has arrived or there is nothing to drive.
    bool Follow(float radius, Vector2 destination, bool canRun);
    // True when the floater has arrived or there is nothing to drive.
    bool FollowFloat(float radius, Vector2 destination, float stopRadius);
    void Aim(Vector2 from, Vector2 to);
    void DoUtility() { utilityFrames = 10; }

    void Update() override;
    void DrawDebug() override {}
    void DrawDebug(Graphics::PixelBatch& pixels) const;
    void Reset() override;

    // The driven object while its generation is the one it had when it was set.
    Engine::GameObject* Owner() const;

    bool isTargetSet = false;
    ISequenceWorld* game = nullptr;
    std::optional<Engine::TimeTracker> runningCooldown;
    std::optional<Engine::TimeTracker> followTimer;
    std::unique_ptr<Scene::PathFollower> path;
    std::optional<Engine::PIDController> controller1, controller2;
    int32_t turningFrames = 0;
    int32_t climbingFrames = 0;
    int32_t utilityFrames = 0;
    Vector2 target{0, 0};

private:
    void RequireInitialized(const char* operation) const;

    Engine::GameObject* owner = nullptr;
    uint32_t ownerGeneration = 0;
};

} // namespace Zividuz::Gameplay::Sequences
