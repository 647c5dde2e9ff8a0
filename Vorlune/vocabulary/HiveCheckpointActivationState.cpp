/*
 * Gives reflection the names of the eight activation states, from OVERWORLD_COVER_DESTRUCTION at 0
 * to SQUEEZING_OVERWORLD at 7.
 */
#include "vocabulary/HiveCheckpointActivationState.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<HiveCheckpointActivationState>& type)
{
    using E = HiveCheckpointActivationState;
    // The dotted name spells out the C++ namespaces as plain text, so moving the enum to another
    // namespace doesn't change it.
    type.Name("Zividuz.Gameplay.Objects.HiveCheckpointActivationState", vorluneModule);
    type.Enumerator("OVERWORLD_COVER_DESTRUCTION", E::OVERWORLD_COVER_DESTRUCTION);
    type.Enumerator("BEFORE_ACTIVATION", E::BEFORE_ACTIVATION);
    type.Enumerator("SQUEEZING_MONSTER", E::SQUEEZING_MONSTER);
    type.Enumerator("BEFORE_ACTIVATION_SWEEP", E::BEFORE_ACTIVATION_SWEEP);
    type.Enumerator("CORRUPTION", E::CORRUPTION);
    type.Enumerator("SQUEEZING_CORRUPTED", E::SQUEEZING_CORRUPTED);
    type.Enumerator("OVERWORLD_DESTROYED", E::OVERWORLD_DESTROYED);
    type.Enumerator("SQUEEZING_OVERWORLD", E::SQUEEZING_OVERWORLD);
}

namespace {
const Reflection::Registration<HiveCheckpointActivationState> registration;
}

} // namespace Zividuz::Gameplay::Objects
