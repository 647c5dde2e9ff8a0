/*
 * Enters the save records of the mechanisms into the table of saved types, each under a short
 * name. A mechanism takes two entries, one for the object's Data and one for the Data of the
 * system that holds such objects. The function does the entering, and a static object at the end
 * hands its address to the save registrations, so this code needs no direct call from the
 * mechanisms themselves. The includes have to bring in full class definitions, because Data is
 * nested in each class and a forward declaration cannot reach it.
 */
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"

#include "gameplay/objects/mechanisms/BlockDoor.h"
#include "gameplay/objects/mechanisms/C4.h"
#include "gameplay/objects/mechanisms/Door.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/mechanisms/FloodGate.h"
#include "gameplay/objects/mechanisms/GenericInteraction.h"
#include "gameplay/objects/mechanisms/GlassWall.h"
#include "gameplay/objects/mechanisms/Goal.h"
#include "gameplay/objects/mechanisms/InstakillGrid.h"
#include "gameplay/objects/mechanisms/Jammer.h"
#include "gameplay/objects/mechanisms/JammerReceiver.h"
#include "gameplay/objects/mechanisms/LaserBeam.h"
#include "gameplay/objects/mechanisms/LevelSummary.h"
#include "gameplay/objects/mechanisms/PalmReader.h"
#include "gameplay/objects/mechanisms/PalmScanner.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/objects/mechanisms/Portal.h"
#include "gameplay/objects/mechanisms/PowerNode.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/objects/mechanisms/SequenceEntrance.h"
#include "gameplay/objects/mechanisms/TooltipTrigger.h"
#include "gameplay/objects/mechanisms/Turbine.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"

namespace Zividuz::Gameplay::Objects {

// A new mechanism needs its header above and two lines here, one for the object and one for its
// system, since each has a record of its own. The names are plain strings that the compiler does
// not compare with the types beside them, so a copied line must be changed in both places.
void RegisterMechanismSavedTypes()
{
    // The short name is not the one the record gives itself: LevelSummary::Data goes in as
    // "LevelSummary" below, while its Describe calls it
    // "Zividuz.Gameplay.Objects.LevelSummary+Data". Changing one does not change the other.
    Saves::SavedTypes::Add("Door", Reflection::TypeOf<Door::Data>());
    Saves::SavedTypes::Add("DoorSystem", Reflection::TypeOf<DoorSystem::Data>());
    Saves::SavedTypes::Add("PowerNode", Reflection::TypeOf<PowerNode::Data>());
    Saves::SavedTypes::Add("PowerNodeSystem", Reflection::TypeOf<PowerNodeSystem::Data>());
    Saves::SavedTypes::Add("PowerSwitch", Reflection::TypeOf<PowerSwitch::Data>());
    Saves::SavedTypes::Add("PowerSwitchSystem", Reflection::TypeOf<PowerSwitchSystem::Data>());
    Saves::SavedTypes::Add("Turbine", Reflection::TypeOf<Turbine::Data>());
    Saves::SavedTypes::Add("TurbineSystem", Reflection::TypeOf<TurbineSystem::Data>());
    Saves::SavedTypes::Add("PlainDoor", Reflection::TypeOf<PlainDoor::Data>());
    Saves::SavedTypes::Add("PlainDoorSystem", Reflection::TypeOf<PlainDoorSystem::Data>());
    Saves::SavedTypes::Add("BlockDoor", Reflection::TypeOf<BlockDoor::Data>());
    Saves::SavedTypes::Add("BlockDoorSystem", Reflection::TypeOf<BlockDoorSystem::Data>());
    Saves::SavedTypes::Add("FloodGate", Reflection::TypeOf<FloodGate::Data>());
    Saves::SavedTypes::Add("FloodGateSystem", Reflection::TypeOf<FloodGateSystem::Data>());
    Saves::SavedTypes::Add("GlassWall", Reflection::TypeOf<GlassWall::Data>());
    Saves::SavedTypes::Add("GlassWallSystem", Reflection::TypeOf<GlassWallSystem::Data>());
    Saves::SavedTypes::Add("Goal", Reflection::TypeOf<Goal::Data>());
    Saves::SavedTypes::Add("GoalSystem", Reflection::TypeOf<GoalSystem::Data>());
    Saves::SavedTypes::Add("LevelSummary", Reflection::TypeOf<LevelSummary::Data>());
    Saves::SavedTypes::Add("LevelSummarySystem", Reflection::TypeOf<LevelSummarySystem::Data>());
    Saves::SavedTypes::Add("Elevator", Reflection::TypeOf<Elevator::Data>());
    Saves::SavedTypes::Add("ElevatorSystem", Reflection::TypeOf<ElevatorSystem::Data>());
    Saves::SavedTypes::Add("InstakillGrid", Reflection::TypeOf<InstakillGrid::Data>());
    Saves::SavedTypes::Add("InstakillGridSystem", Reflection::TypeOf<InstakillGridSystem::Data>());
    Saves::SavedTypes::Add("Jammer", Reflection::TypeOf<Jammer::Data>());
    Saves::SavedTypes::Add("JammerSystem", Reflection::TypeOf<JammerSystem::Data>());
    Saves::SavedTypes::Add("JammerReceiver", Reflection::TypeOf<JammerReceiver::Data>());
    Saves::SavedTypes::Add("JammerReceiverSystem", Reflection::TypeOf<JammerReceiverSystem::Data>());
    Saves::SavedTypes::Add("C4", Reflection::TypeOf<C4::Data>());
    Saves::SavedTypes::Add("C4System", Reflection::TypeOf<C4System::Data>());
    Saves::SavedTypes::Add("Portal", Reflection::TypeOf<Portal::Data>());
    Saves::SavedTypes::Add("PortalSystem", Reflection::TypeOf<PortalSystem::Data>());
    Saves::SavedTypes::Add("GenericInteraction", Reflection::TypeOf<GenericInteraction::Data>());
    Saves::SavedTypes::Add("GenericInteractionSystem", Reflection::TypeOf<GenericInteractionSystem::Data>());
    // LaserBeam::Data derives from Saves::DataModel directly, while LaserBeamSystem::Data comes
    // through the shared ObjectSystemData template; both are entered in the same way.
    Saves::SavedTypes::Add("LaserBeam", Reflection::TypeOf<LaserBeam::Data>());
    Saves::SavedTypes::Add("LaserBeamSystem", Reflection::TypeOf<LaserBeamSystem::Data>());
    Saves::SavedTypes::Add("PalmReader", Reflection::TypeOf<PalmReader::Data>());
    Saves::SavedTypes::Add("PalmReaderSystem", Reflection::TypeOf<PalmReaderSystem::Data>());
    Saves::SavedTypes::Add("PalmScanner", Reflection::TypeOf<PalmScanner::Data>());
    Saves::SavedTypes::Add("PalmScannerSystem", Reflection::TypeOf<PalmScannerSystem::Data>());
    Saves::SavedTypes::Add("TooltipTrigger", Reflection::TypeOf<TooltipTrigger::Data>());
    Saves::SavedTypes::Add("TooltipTriggerSystem", Reflection::TypeOf<TooltipTriggerSystem::Data>());
    Saves::SavedTypes::Add("SequenceEntrance", Reflection::TypeOf<SequenceEntrance::Data>());
    Saves::SavedTypes::Add("SequenceEntranceSystem", Reflection::TypeOf<SequenceEntranceSystem::Data>());
}

namespace {
// Constructed during static initialization, whose order between source files is not fixed, so
// other static objects must not count on these records being known already. It receives the
// function's address, not the result of a call. The unnamed namespace keeps the name saveRecords
// from clashing with one in another source file.
const Saves::SaveRegistration saveRecords(&RegisterMechanismSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
