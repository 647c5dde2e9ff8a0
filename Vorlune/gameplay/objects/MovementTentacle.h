#pragma once
// One of a node's nine movement tentacles: thrown at walls, holding, pulling and retracting.
// Here only what the node owns and builds: construction, owner, class look and reset.
#include "engine/objects/Handle.h"
#include "gameplay/objects/MonsterClassFlags.h"
#include "physics/CollisionMask.h"

#include "Vector2.h"

#include <array>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
}
namespace Zividuz::Physics {
class Body;
class PhysicalPoint;
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterNode;

class MovementTentacle {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int maxPointIndex = 24;
    static constexpr double never = -922337203685.4766;
    static constexpr double pullBackInterpolationTime = 0.3;
    // One and a half turns along the rope: entry i is (cos(i pi / 8), sin(i pi / 8)).
    static const std::array<Vector2, maxPointIndex + 1> angles;

    MovementTentacle(IMonsterWorld& world, Physics::PhysicalPoint& point, Physics::CollisionMask mask);

    void SetParent(MonsterNode& node);
    void UpdateClassAppearance(MonsterClass c);
    void Reset();
    // The camera entered another chamber: only a holding or flying tentacle whose tip lies in
    // the new chamber stays; chamber grips and retracting tentacles reset.
    void OnChamberActivate();
    // The tip: the anchor body's position plus target, or target.
    Vector2 GetTarget() const;
    // The same with the body's interpolated display position, for drawing.
    Vector2 GetTarget(float lerp) const;
    // Starts the retraction (a fast one takes 0.3 s, else 0.5 s), or marks a throw still in
    // flight to come back without holding.
    void PullBack(bool fast);
    // The current phase ends no later than 0.3 s (plus a little) from now.
    void SetTimeToPullBack();
    // Phase timing: starts now and lasts k quarter seconds.
    void ResetTime(double k);

    Physics::PhysicalPoint* point;
    Physics::Body* bodyTarget = nullptr;
    Graphics::SpriteCollection* tentacleSprites = nullptr;
    Graphics::SpriteCollection* tentacleLargeSprite = nullptr;
    Sounds::SoundDescription* tendrilThrowSound = nullptr;
    Sounds::SoundDescription* tendrilGrabSound = nullptr;
    std::array<Vector2, maxPointIndex + 1> oldPositions{};
    std::array<Vector2, maxPointIndex + 1> positions{};
    std::array<Vector2, maxPointIndex + 1> velocities{};
    double shootTime = never;
    double shootEndTime = never;
    Physics::CollisionMask mask;
    float maxLengthMultiplier = 1.0f;
    bool isActive = false;
    bool isPullingBack = false;
    bool isGrabbed = false;
    bool isChamberGrab = false;
    bool mustPullBackOnContact = false;
    Vector2 target;
    Vector2 normal;
    Vector2 direction;
    float random = 0;
    bool mustShootOnPullBack = false;
    bool slowHide = false;
    // The owner node, resolved at every use.
    Engine::Handle<> parent;
    MonsterNode* Parent() const;

    bool IsActive() const { return isActive; }
    bool IsGrabbed() const { return isGrabbed; }
    bool FailedToGrab() const { return mustPullBackOnContact; }

private:
    IMonsterWorld* world;
};

// A short waving tendril drawn from the node's rim; no physics.
class DecorationTentacle {
public:
    using Vector2 = Framework::Vector2;
    static constexpr float segmentLength = 4.0f;

    DecorationTentacle(int count, Vector2 position, Vector2 dir);
    void Reset()
    {
        time = 0;
        oldVelocity = 0;
    }

    std::vector<float> colors;
    std::vector<Vector2> points;
    double time = 0;
    float oldVelocity = 0;
    Vector2 offset;
    Vector2 direction;
};

// A sticky wall contact of a node.
struct Adhesive {
    static constexpr float minBreakingDistance = 30.0f;
    static constexpr float maxBreakingDistance = 46.0f;

    float maxDistance = 0;
    Framework::Vector2 direction;
    Framework::Vector2 targetPoint;
    Framework::Vector2 offset;

    static float ComputeMaxDistance(Engine::EngineRandom& random);
};

} // namespace Zividuz::Gameplay::Objects
