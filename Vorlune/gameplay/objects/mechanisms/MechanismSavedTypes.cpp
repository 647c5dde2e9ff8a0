#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"

#include "gameplay/objects/mechanisms/Door.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"

namespace Zividuz::Gameplay::Objects {

void RegisterMechanismSavedTypes()
{
    Saves::SavedTypes::Add("Door", Reflection::TypeOf<Door::Data>());
    Saves::SavedTypes::Add("DoorSystem", Reflection::TypeOf<DoorSystem::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterMechanismSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
