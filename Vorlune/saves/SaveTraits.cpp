/*
 * Names GameObject for reflection; the Handle and ObjectPool templates stay in the header.
 */
#include "saves/SaveTraits.h"

namespace Zividuz::Engine {

void DescribeType(Reflection::TypeBuilder<GameObject>& type)
{
    type.Name("Zividuz.Engine.GameObject", vorluneModule);
}

} // namespace Zividuz::Engine
