#pragma once
// A machine's sight: a cone from its eyes, the bodies of a mask inside it that are hostile,
// alive, visible and not behind a wall, and the closest of them followed. No start lag and no
// persistence: a machine knows only what it sees in its last pass. The sight works only on the
// steps the engine's detector duty grants and never in a level's first 2 s.
#include "engine/math/AABB.h"
#include "physics/CollisionMask.h"
#include "physics/RaycastResult.h"

#include "Vector2.h"

#include <functional>
#include <vector>

namespace Zividuz::Engine {
class GameObject;
}
namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Gameplay::Objects {

class IMachineWorld;

class MachineSight {
public:
    using Vector2 = Framework::Vector2;
    // Extra acceptance test: the candidate body and the eyes.
    using CustomTest = std::function<bool(Physics::Body&, Vector2)>;
    static constexpr double startupSeconds = 2.0;

    MachineSight(IMachineWorld& world, Vector2 sightDimensions, Physics::CollisionMask levelMask,
                 Physics::CollisionMask enemyMask, float fovAngle);

    void UpdateSightWithFOV(Vector2 eyes, Vector2 direction);
    void DetectEnemies(Engine::GameObject& owner, const Engine::AABB& ownerBox);
    void CleanUp();

    bool IsEnemyDetected() const { return enemyDetected; }
    Vector2 EnemyPosition() const { return enemyPosition; }
    Vector2 LastEnemyPosition() const { return lastEnemyPosition; }
    Vector2 EnemyVelocity() const { return enemyVelocity; }
    const Engine::AABB& Sight() const { return sightAABB; }
    Vector2 Eyes() const { return eyesPosition; }

    CustomTest customTest;
    bool detectInvisible = false;

private:
    bool Accepts(Engine::GameObject& owner, const Engine::AABB& ownerBox, Physics::Body& body);
    bool IsObscured(const Engine::GameObject& owner, const Physics::Body& body);

    IMachineWorld* world;
    Vector2 sightDimensions;
    Physics::CollisionMask levelMask;
    Physics::CollisionMask enemyMask;
    Vector2 fov;
    Vector2 eyesPosition, liveFovA, liveFovB;
    Engine::AABB sightAABB{};
    Physics::Body* seenBody = nullptr;
    std::vector<Physics::RaycastResult> rayHits;
    bool enemyDetected = false;
    Vector2 enemyPosition, lastEnemyPosition, enemyVelocity;
};

} // namespace Zividuz::Gameplay::Objects
