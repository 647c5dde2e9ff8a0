/*
 * Describes the human interaction animations to reflection, with NO_ANIMATION among them as an
 * ordinary enumerator of value 5.
 */
#include "vocabulary/InteractionAnimationType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay {

void DescribeType(Reflection::TypeBuilder<InteractionAnimationType>& type)
{
    using E = InteractionAnimationType;
    // The enum sits in Zividuz::Gameplay, one level above Objects, and its text name says so.
    type.Name("Zividuz.Gameplay.InteractionAnimationType", vorluneModule);
    type.Enumerator("OPEN", E::OPEN);
    type.Enumerator("PICK_UP", E::PICK_UP);
    type.Enumerator("PLACE", E::PLACE);
    type.Enumerator("PULL", E::PULL);
    type.Enumerator("EXAMINE", E::EXAMINE);
    type.Enumerator("NO_ANIMATION", E::NO_ANIMATION);
}

namespace {
const Reflection::Registration<InteractionAnimationType> registration;
}

} // namespace Zividuz::Gameplay
