#pragma once
// The mind of a creature body the player does not steer: it wanders, attacks what it sees,
// shakes what it grabbed, eats it, and uses its skills against obstacles. It fills the same
// intentions as the player's input and keeps no save record: SetAI makes it again.
#include "engine/time/StateTracker.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/ai/AIController.h"
#include "gameplay/ai/EnemyDetector.h"
#include "gameplay/ai/IDetectorWorld.h"

#include "Vector2.h"

#include <cstdint>
#include <optional>

namespace Zividuz::Physics {
class Body;
class IPhysicsDebugDraw;
} // namespace Zividuz::Physics
namespace Zividuz::Gameplay::Objects {
class IMonsterWorld;
class Zividuz;
} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::AI {

enum class BiomassAIState : int32_t {
    MOVEMENT = 0,
    ATTACK = 1,
    RUNAWAY = 2,
    TOSS_AROUND = 3,
    EAT = 4,
    USE_OFFENSIVE = 5,
    USE_DEFENSIVE = 6,
};

class BiomassAIController final : public AIController<Objects::Zividuz> {
public:
    using Vector2 = Framework::Vector2;
    static constexpr Vector2 sight{450.0f, 450.0f};

    // The sight needs the detector's world as well as the creature's; the game's creature
    // world is both.
    BiomassAIController(Objects::IMonsterWorld& game, IDetectorWorld& sightWorld, Objects::Zividuz& monster);

    void Update() override;
    void DrawDebug() override {}
    void DrawDebug(Physics::IPhysicsDebugDraw& batch) const { detector.DrawDebug(batch); }
    void Reset() override {}

    bool HostilityTest(Physics::Body& body, Vector2 centerPosition, EnemyDetector::EnemyDetectorTestResult& result);

    BiomassAIState State() const { return stateTracker.CurrentState; }
    int64_t StateFrames() const { return stateTracker.StateFrames(); }
    void SwitchTo(BiomassAIState state) { stateTracker.SetState(state); }
    EnemyDetector& Detector() { return detector; }
    Engine::TimeTracker& RandomMovementTimer() { return randomMovementTimer; }
    Engine::TimeTracker& AttackTimeout() { return attackTimeout; }
    Engine::TimeTracker& RunningAwayTimeout() { return runningAwayTimeout; }

private:
    void ProcessMovement();
    void RemoveObstacle(Engine::GameObject* owner);
    void UseRandomStrategy();
    void ProcessAttack();
    void ProcessTossAround();
    void ProcessEat();
    void Grab(bool on);
    bool IsHolding() const;
    Vector2 RootPoint() const;
    double Random();

    Objects::IMonsterWorld* game;
    EnemyDetector detector;
    Engine::StateTracker<BiomassAIState> stateTracker;
    Engine::TimeTracker randomMovementTimer;
    Engine::TimeTracker attackTimeout;
    Engine::TimeTracker runningAwayTimeout;
};

} // namespace Zividuz::Gameplay::AI
