#pragma once
// The base of objects the creature can swallow, carry inside its body and throw up again.
#include "engine/objects/GameObject.h"

#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Gameplay::Objects {
class Zividuz;
}

namespace Zividuz::Gameplay::Objects::BaseObjects {

class PuzzleItem : public Engine::GameObject {
public:
    explicit PuzzleItem(uint32_t interfaces = 0);

    virtual bool IsDevourable() const;
    virtual void BeEaten(Objects::Zividuz& monster) = 0;
    virtual void BeThrownUp(Objects::Zividuz& monster, Framework::Vector2 position, Framework::Vector2 velocity) = 0;
    virtual void UpdateInMonster(Objects::Zividuz& monster) = 0;
    virtual void DrawInMonster(Graphics::BatchManager& batches, Objects::Zividuz& monster) = 0;

    static void Describe(Reflection::TypeBuilder<PuzzleItem>& type);
};

} // namespace Zividuz::Gameplay::Objects::BaseObjects
