/*
 * Gives the save root base class its name in the reflection system.
 */
#include "saves/SaveRoot.h"

#include "VorluneModule.h"

namespace Zividuz::Saves {

void SaveRoot::Describe(Reflection::TypeBuilder<SaveRoot>& type)
{
    type.Name("Zividuz.Saves.SaveRoot", vorluneModule);
}

} // namespace Zividuz::Saves
