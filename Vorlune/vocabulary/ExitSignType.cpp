/*
 * Describes the six exit sign directions to reflection, from RIGHT at 0 to LEFT at 5, in the order
 * of their values.
 */
#include "vocabulary/ExitSignType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<ExitSignType>& type)
{
    using E = ExitSignType;
    type.Name("Zividuz.Gameplay.Objects.ExitSignType", vorluneModule);
    type.Enumerator("RIGHT", E::RIGHT);
    type.Enumerator("RIGHT_UP", E::RIGHT_UP);
    type.Enumerator("RIGHT_DOWN", E::RIGHT_DOWN);
    type.Enumerator("LEFT_DOWN", E::LEFT_DOWN);
    type.Enumerator("LEFT_UP", E::LEFT_UP);
    type.Enumerator("LEFT", E::LEFT);
}

namespace {
// Const and local to this file, and set up during static initialisation.
const Reflection::Registration<ExitSignType> registration;
}

} // namespace Zividuz::Gameplay::Objects
