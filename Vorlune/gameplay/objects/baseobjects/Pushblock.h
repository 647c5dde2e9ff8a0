#pragma once
// A name scripts can use; no state and no behaviour.
#include "engine/objects/GameObject.h"

#include "Reflection.h"

namespace Zividuz::Gameplay::Objects::BaseObjects {

class Pushblock : public Engine::GameObject {
public:
    Pushblock();

    static void Describe(Reflection::TypeBuilder<Pushblock>& type);
};

} // namespace Zividuz::Gameplay::Objects::BaseObjects
