#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"

#include "gameplay/objects/mechanisms/Door.h"
#include "gameplay/objects/mechanisms/PowerNode.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/objects/mechanisms/Turbine.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"

namespace Zividuz::Gameplay::Objects {

void RegisterMechanismSavedTypes()
{
    Saves::SavedTypes::Add("Door", Reflection::TypeOf<Door::Data>());
    Saves::SavedTypes::Add("DoorSystem", Reflection::TypeOf<DoorSystem::Data>());
    Saves::SavedTypes::Add("PowerNode", Reflection::TypeOf<PowerNode::Data>());
    Saves::SavedTypes::Add("PowerNodeSystem", Reflection::TypeOf<PowerNodeSystem::Data>());
    Saves::SavedTypes::Add("PowerSwitch", Reflection::TypeOf<PowerSwitch::Data>());
    Saves::SavedTypes::Add("PowerSwitchSystem", Reflection::TypeOf<PowerSwitchSystem::Data>());
    Saves::SavedTypes::Add("Turbine", Reflection::TypeOf<Turbine::Data>());
    Saves::SavedTypes::Add("TurbineSystem", Reflection::TypeOf<TurbineSystem::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterMechanismSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
