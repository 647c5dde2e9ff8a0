#pragma once
// What an AI actor's sight needs of the running level: the clock and how long the level has
// run, the detection duty, bucket queries and rays, the camera's visible chamber part and its
// sweep. Each actor family's world implements it (the humans', the creature's, the machines').
#include "engine/math/AABB.h"

#include <optional>
#include <vector>

namespace Zividuz::Engine {
class IEngineTime;
}
namespace Zividuz::Physics {
class Body;
class PhysicsSystem;
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::AI {

class IDetectorWorld {
public:
    virtual ~IDetectorWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    // Game seconds since the world started (a level's first step is near 0).
    virtual double SecondsSinceStart() = 0;
    // Asks the engine's enemy-detector duty counter once: whether this caller works this step.
    virtual bool IsEnemyDetectorOnDuty() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // The scratch list of bodies shared by body queries.
    virtual std::vector<Physics::Body*>& TmpBodies() = 0;
    // The part of the current chamber the camera shows; none without a camera.
    virtual std::optional<Engine::AABB> CameraBoundsWithinChamber() = 0;
    // The camera plays a sweep that disables the AI.
    virtual bool IsAIDisabledBySweep() = 0;
};

} // namespace Zividuz::Gameplay::AI
