/*
 * Makes an empty object type known to reflection under its full name, with GameObject as its base
 * and no fields of its own.
 */
#include "gameplay/objects/baseobjects/Pushblock.h"

#include "saves/SaveTraits.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects::BaseObjects {

Pushblock::Pushblock() : GameObject(0) {}

void Pushblock::Describe(Reflection::TypeBuilder<Pushblock>& type)
{
    type.Name("Zividuz.Gameplay.Objects.BaseObjects.Pushblock", vorluneModule).Base<Engine::GameObject>();
}

namespace {
const Reflection::Registration<Pushblock> registration;
}

} // namespace Zividuz::Gameplay::Objects::BaseObjects
