#pragma once
// What the hostile machines (turrets first) need of the running level. It is a weapon's world
// too, so a machine's gun reaches the game through its machine. GameMachineWorld fills it over a
// game system; tests fill it over their headless world.
#include "gameplay/weapons/IWeaponWorld.h"

#include "engine/math/AABB.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Scene {
class Chamber;
class Pathfinder;
}
namespace Zividuz::Engine {
class GameObject;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMachineWorld : public Weapons::IWeaponWorld {
public:
    ~IMachineWorld() override = default;
    // The engine's step count and the seconds the level has run.
    virtual uint64_t FrameCounter() = 0;
    virtual double SecondsSinceStart() = 0;
    // The sight's share of the steps (the engine's detector duty); always on without an engine.
    virtual bool IsDetectorOnDuty() = 0;
    // The part of the camera's chamber it shows; none without a camera.
    virtual std::optional<Engine::AABB> VisibleBounds() = 0;
    // The chamber the camera shows; null before it has one.
    virtual Scene::Chamber* CameraChamber() = 0;
    // A new node of the level's circuit.
    virtual Logic::Nodes::State& NewState(bool on) = 0;
    // The scratch list of bodies shared by body queries.
    virtual std::vector<Physics::Body*>& TmpBodies() = 0;
    // The level's pathfinder, for flying machines; none without a level.
    virtual Scene::Pathfinder* LevelPathfinder() { return nullptr; }
    // The game world's rule for a fast knock: hurts what it hits, false when nothing was hurt.
    virtual bool SpeedHurt(bool /*canHurt*/, Framework::Vector2 /*positionDifference*/,
                           Framework::Vector2 /*velocityDifference*/, Engine::GameObject* /*aggressor*/,
                           Physics::Body& /*target*/, float /*factor*/)
    {
        return false;
    }
};

// The world over a running game system (GameMachineWorld.cpp).
std::unique_ptr<IMachineWorld> MakeGameMachineWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
