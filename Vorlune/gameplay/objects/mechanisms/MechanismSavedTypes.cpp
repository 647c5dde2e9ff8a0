#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"

#include "gameplay/objects/mechanisms/Door.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/mechanisms/Goal.h"
#include "gameplay/objects/mechanisms/LevelSummary.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"

namespace Zividuz::Gameplay::Objects {

void RegisterMechanismSavedTypes()
{
    Saves::SavedTypes::Add("Door", Reflection::TypeOf<Door::Data>());
    Saves::SavedTypes::Add("DoorSystem", Reflection::TypeOf<DoorSystem::Data>());
    Saves::SavedTypes::Add("Goal", Reflection::TypeOf<Goal::Data>());
    Saves::SavedTypes::Add("GoalSystem", Reflection::TypeOf<GoalSystem::Data>());
    Saves::SavedTypes::Add("LevelSummary", Reflection::TypeOf<LevelSummary::Data>());
    Saves::SavedTypes::Add("LevelSummarySystem", Reflection::TypeOf<LevelSummarySystem::Data>());
    Saves::SavedTypes::Add("Elevator", Reflection::TypeOf<Elevator::Data>());
    Saves::SavedTypes::Add("ElevatorSystem", Reflection::TypeOf<ElevatorSystem::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterMechanismSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
