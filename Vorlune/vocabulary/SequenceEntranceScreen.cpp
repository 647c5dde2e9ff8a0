/*
 * Gives reflection the names of the three entrance screens; the digit in each name equals the
 * enumerator's value, so SEQUENCE2 is 2.
 */
#include "vocabulary/SequenceEntranceScreen.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<SequenceEntranceScreen>& type)
{
    using E = SequenceEntranceScreen;
    type.Name("Zividuz.Gameplay.Objects.SequenceEntranceScreen", vorluneModule);
    type.Enumerator("SEQUENCE0", E::SEQUENCE0);
    type.Enumerator("SEQUENCE1", E::SEQUENCE1);
    type.Enumerator("SEQUENCE2", E::SEQUENCE2);
}

namespace {
const Reflection::Registration<SequenceEntranceScreen> registration;
}

} // namespace Zividuz::Gameplay::Objects
