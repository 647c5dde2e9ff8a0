#pragma once
// The sight of every AI actor (humans, the biomass creature, the machines and turrets). Each
// step the owner places a sight area (a box, or a cone), then asks for one detection: bodies of
// the enemy mask in the area whose owners are hostile, alive, visible and not behind level
// geometry; the nearest is followed. A sighting keeps the enemy detected for a while, and a
// heard enemy can be imagined at a position.
#include "engine/math/AABB.h"
#include "engine/objects/Handle.h"
#include "physics/CollisionMask.h"
#include "physics/RaycastResult.h"

#include "FrameworkEvent.h"
#include "Vector2.h"

#include <functional>
#include <limits>
#include <vector>

namespace Zividuz::Engine {
class GameObject;
}
namespace Zividuz::Physics {
class Body;
class IPhysicsDebugDraw;
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::AI {

class IDetectorWorld;

class EnemyDetector {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;
    using EnemyDetectorTestResult = Physics::RaycastResult;
    // An owner's extra acceptance test: (body, centre of the sight, the line-of-sight result).
    using CustomTestDelegate = std::function<bool(Body&, Vector2, EnemyDetectorTestResult&)>;
    // Raised with the candidates before the tests; handlers may append bodies.
    using BeforeDetectEnemiesEvent = Framework::Event<std::vector<Body*>&>;

    // Before any sighting the window lies here, so nothing counts as detected.
    static constexpr double never = -std::numeric_limits<double>::max();
    // Passes without a sighting before a new sighting starts a new lag.
    static constexpr int32_t detectCooloff = 4;
    // How long the world runs before any actor may detect.
    static constexpr double startDelay = 2.0;

    EnemyDetector(IDetectorWorld& game, Vector2 sightDimensions, float detectionLag, float minDetectionDuration,
                  Physics::CollisionMask levelMask, Physics::CollisionMask enemyMask, float fovAngle);

    void UpdateSightNoFOV(Vector2 eyes, Vector2 offset);
    void UpdateSightWithFOV(Vector2 eyes, Vector2 direction);
    void DetectEnemies(Engine::GameObject* owner, const Engine::AABB& ownerBox);
    void ImagineEnemy(Vector2 position);
    bool IsBodyObscured(Body& body);
    bool IsBodyObscured(Body& body, EnemyDetectorTestResult& result);
    void CleanUp();
    // Forgets everything, the window too, as a new life of its owner starts.
    void Forget();
    void DrawDebug(Physics::IPhysicsDebugDraw& batch) const;

    bool IsEnemyBeingDetected() const { return isEnemyBeingDetected; }
    bool DetectedInvisible() const { return detectedInvisible; }
    bool IsEnemyDetected() const { return isEnemyDetected; }
    bool IsEnemyInSightArea() const { return isEnemyInSightArea; }
    bool HasEnemyEverBeenSeen() const { return hasEnemyEverBeenSeen; }
    Vector2 EnemyPosition() const { return enemyPosition; }
    Vector2 LastEnemyPosition() const { return lastEnemyPosition; }
    Vector2 EnemyVelocity() const { return enemyVelocity; }
    Engine::GameObject* DetectedEnemyPart() const { return seenEnemyPart.Value(); }
    Body* SeenEnemyBody() const { return seenEnemyBody; }
    const Engine::AABB& Sight() const { return sightAABB; }
    Vector2 Fov() const { return fov; }
    bool UsesFOV() const { return usesFOV; }
    Vector2 EyesPosition() const { return eyesPosition; }
    Vector2 CenterPosition() const { return centerPosition; }
    Vector2 LiveFovA() const { return liveFovA; }
    Vector2 LiveFovB() const { return liveFovB; }
    Vector2 LastRaycastPosition() const { return lastRaycastPosition; }
    double DetectStartTime() const { return detectStartTime; }
    double DetectEndTime() const { return detectEndTime; }
    int32_t MonsterDetectCooloff() const { return monsterDetectCooloff; }

    CustomTestDelegate CustomTest;
    BeforeDetectEnemiesEvent OnBeforeDetectEnemies;
    bool detectInvisible = false;
    bool detectDuringCameraSweep = false;
    Physics::CollisionMask levelMask;
    Physics::CollisionMask enemyMask;
    Vector2 sightDimensions;
    float minDetectionDuration;
    float detectionLag;

private:
    bool InsideCone(Vector2 point) const;
    void UpdateWindow(double now);

    IDetectorWorld* game;
    bool usesFOV = false;
    bool isEnemyBeingDetected = false;
    bool detectedInvisible = false;
    bool isEnemyDetected = false;
    bool isEnemyInSightArea = false;
    bool hasEnemyEverBeenSeen = false;
    Vector2 enemyPosition;
    Vector2 lastEnemyPosition;
    Vector2 enemyVelocity;
    Engine::Handle<Engine::GameObject> seenEnemyPart;
    Body* seenEnemyBody = nullptr;
    double detectStartTime = never;
    double detectEndTime = never;
    Engine::AABB sightAABB;
    Vector2 eyesPosition, centerPosition;
    Vector2 fov;
    Vector2 liveFovA, liveFovB;
    Vector2 lastRaycastPosition;
    int32_t monsterDetectCooloff = 0;
    std::vector<Body*>* tmpBodies;
    Engine::Handle<Engine::GameObject> detectedBombTargetEnemy;
    EnemyDetectorTestResult rayResult;
};

} // namespace Zividuz::Gameplay::AI
