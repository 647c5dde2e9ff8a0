#pragma once
// An item the creature can swallow and carry (a generator's core, a key). Its own behaviour
// comes with the level-flow objects; the creature calls only these members.
#include "engine/objects/GameObject.h"

#include "Vector2.h"

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Gameplay::Objects {

class Zividuz;

class PuzzleItem : public Engine::GameObject {
public:
    using GameObject::GameObject;
    virtual void BeEaten(Zividuz& monster) = 0;
    virtual void BeThrownUp(Zividuz& monster, Framework::Vector2 position, Framework::Vector2 direction) = 0;
    virtual void UpdateInMonster(Zividuz& monster) = 0;
    virtual void DrawInMonster(Graphics::BatchManager& batches, Zividuz& monster) = 0;
    virtual bool IsDevourable() const { return true; }
};

} // namespace Zividuz::Gameplay::Objects
