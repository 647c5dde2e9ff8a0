/*
 * Gives carried objects their shared defaults: they can be devoured unless a subclass overrides
 * that, and reflection knows the type by name without fields of its own.
 */
#include "gameplay/objects/baseobjects/PuzzleItem.h"

#include "saves/SaveTraits.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects::BaseObjects {

PuzzleItem::PuzzleItem(uint32_t interfaces) : GameObject(interfaces) {}

bool PuzzleItem::IsDevourable() const { return true; }

void PuzzleItem::Describe(Reflection::TypeBuilder<PuzzleItem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.BaseObjects.PuzzleItem", vorluneModule).Base<Engine::GameObject>();
}

namespace {
const Reflection::Registration<PuzzleItem> registration;
}

} // namespace Zividuz::Gameplay::Objects::BaseObjects
