#pragma once
// The creature's scout, pooled by the player manager. Here only what the pool needs; the
// scout's own behaviour is not built yet, so a tadpole does nothing while it lives.
#include "engine/objects/GameObject.h"

#include <cstdint>

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class Zividuz;

class Tadpole : public Engine::GameObject {
public:
    Tadpole() : GameObject(0) {}

    void InitializeForLoad(IMonsterWorld& w) { world = &w; }
    void Setup(Zividuz& owner, Vector2 aimDirection)
    {
        parent = &owner;
        aim = aimDirection;
    }
    void Update() {}
    void Draw(Graphics::BatchManager&) {}
    void OnRevive() {}
    void OnReturnToPool(Tadpole* takingPlace)
    {
        IncrementGeneration();
        if (takingPlace)
            takingPlace->poolIndex = poolIndex;
        poolIndex = -1;
        parent = nullptr;
    }

    int32_t poolIndex = -1;
    Zividuz* parent = nullptr;
    Vector2 aim;

private:
    IMonsterWorld* world = nullptr;
};

} // namespace Zividuz::Gameplay::Objects
