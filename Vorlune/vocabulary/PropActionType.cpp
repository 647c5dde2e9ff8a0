/*
 * Describes the prop actions to reflection, including the two values that are not actions, NONE at
 * -1 and COUNT at 4.
 */
#include "vocabulary/PropActionType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<PropActionType>& type)
{
    using E = PropActionType;
    type.Name("Zividuz.Gameplay.Objects.PropActionType", vorluneModule);
    type.Enumerator("NONE", E::NONE);
    type.Enumerator("SITTING_AT_COMPUTER", E::SITTING_AT_COMPUTER);
    type.Enumerator("SITTING_ON_TOILET", E::SITTING_ON_TOILET);
    type.Enumerator("SITTING_VISAVIS", E::SITTING_VISAVIS);
    type.Enumerator("PLAYING_VIDEOGAME", E::PLAYING_VIDEOGAME);
    // One past PLAYING_VIDEOGAME, so it counts the four real actions 0 to 3 and leaves out NONE.
    type.Enumerator("COUNT", E::COUNT);
}

namespace {
const Reflection::Registration<PropActionType> registration;
}

} // namespace Zividuz::Gameplay::Objects
