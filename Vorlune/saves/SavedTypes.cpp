/*
 * Matches save record names to their reflected types. A fixed list holds the expected names, and a
 * table behind one mutex holds the type registered for each, plus those registered under names
 * outside the list. Add fills the table, Types gives the registered records and Pending the
 * expected names that still have none. The last two return the state at the time of the call, so
 * later registrations don't show in an earlier result.
 */
#include "saves/SavedTypes.h"

#include "engine/errors/EngineException.h"

#include <mutex>
#include <string>
#include <utility>

namespace Zividuz::Saves {

namespace {

// A name's position here is also its record's index in Table::records: "Chamber" is at 1, so its
// type goes to records[1]. SavedTypes::count must match the number of entries: too many do not
// compile, and too few leave blank names at the end that Pending would report.
constexpr std::array<std::string_view, SavedTypes::count> names{
    "LevelGeneratorConfig",
    "Chamber",
    "GlobalObjectSystems",
    "Level",
    "ParallaxLayer",
    "OverworldState",
    "Door",
    "FloodGate",
    "Human",
    "Mech",
    "DestructiblePropSystem",
    "DestructibleProp",
    "DotMatrixDisplaySystem",
    "DotMatrixDisplay",
    "FogSystem",
    "Fog",
    "LampSystem",
    "Lamp",
    "SimplePlantSystem",
    "SimplePlant",
    "TreeSystem",
    "Tree",
    "VerletObjectSystem",
    "VerletObject",
    "Water",
    "HumanCorpse",
    "HumanManager",
    "MechSystem",
    "SentryDroneSystem",
    "SentryDrone",
    "SentrySeatingSystem",
    "SentrySeating",
    "TurretSystem",
    "Turret",
    "CocoonManager",
    "Cocoon",
    "DoorSystem",
    "FloodGateSystem",
    "GoalSystem",
    "Goal",
    "GrowingTentacleSystem",
    "GrowingTentacle",
    "HivePlace",
    "LaserBeamSystem",
    "LaserBeam",
    "NuclearCoreSystem",
    "NuclearCore",
    "NuclearCoreDispenserSystem",
    "NuclearCoreDispenser",
    "NuclearGeneratorSystem",
    "NuclearGenerator",
    "Obstacle",
    "PlainDoorSystem",
    "PlainDoor",
    "PortalSystem",
    "Portal",
    "PowerNodeSystem",
    "PowerNode",
    "PowerSwitchSystem",
    "PowerSwitch",
    "TilemapMorphSystem",
    "TilemapMorph",
    "UpgradeContainerSystem",
    "UpgradeContainer",
    "Zividuz",
    "PlayerManager",
    "MonsterNode",
    "Tadpole",
    "MonsterClassSkills",
    "StickyBombSystem",
    "StickyBomb",
    "Burner",
    "Shield",
    "Circuit",
    "And",
    "Delay",
    "Filter",
    "Sum",
    "Amp",
    "Nor",
    "Not",
    "Or",
    "Pass",
    "ProgressCue",
    "Sequencer",
    "State",
    "Sweep",
    "Switch",
    "Threshold",
    "WaitForEvent",
    "Xor",
    "Smooth",
    "BeatLevel",
    "HumanController",
    "SentryDroneController",
    "TurretController",
    "CameraSweepEvent",
    "CameraSweep",
    "Lighting::Light",
    "NuclearGenerator::GeneratorState",
    "Obstacle::ObstacleSystem",
    "MinecartSystem",
    "Minecart",
    "ElevatorSystem",
    "Elevator",
    "RivetObstacleSystem",
    "RivetObstacle",
    "GlassWallSystem",
    "GlassWall",
    "TooltipTriggerSystem",
    "TooltipTrigger",
    "Zividuz::BurnerParticleDamager",
    "RainSplashesSystem",
    "RainSplashes",
    "BlockDoorSystem",
    "BlockDoor",
    "ScoutDroneController",
    "ScoutDroneSystem",
    "ScoutDrone",
    "AmbientSound",
    "LightningBoltSystem",
    "LightningBolt",
    "Jammer",
    "JammerSystem",
    "JammerReceiver",
    "JammerReceiverSystem",
    "ItemDrop",
    "SequenceCodeSystem",
    "SequenceCode",
    "SequenceCode::Sequence0",
    "SequenceCode::Sequence1",
    "SequenceCode::Sequence2",
    "SequenceCode::WinterHeli",
    "SequenceCode::Credits",
    "C4System",
    "C4",
    "GenericInteractionSystem",
    "GenericInteraction",
    "MissileTankController",
    "MissileTankSystem",
    "MissileTank",
    "TurbineSystem",
    "Turbine",
    "PalmScannerSystem",
    "PalmScanner",
    "PalmReaderSystem",
    "PalmReader",
    "ExitSignSystem",
    "ExitSign",
    "LevelSummarySystem",
    "LevelSummary",
    "SequenceEntranceSystem",
    "SequenceEntrance",
    "SequenceCode::ScriptedSequence",
    "InstakillGridSystem",
    "InstakillGrid",
    "VerletLampStripSystem",
    "VerletLampStrip",
};

// Shared state of Add, Types and Pending; hold the mutex for every access. `records` starts as all
// null, which marks a name without a type, and `added` keeps the pairs whose name isn't in the
// list.
struct Table {
    std::mutex mutex;
    std::array<const Reflection::Type*, SavedTypes::count> records{};
    std::vector<std::pair<std::string, const Reflection::Type*>> added;
};

// A repeat of the same record passes, so a registration may run twice; a different record under a
// taken name throws.
void Check(std::string_view name, const Reflection::Type* known, const Reflection::Type* record)
{
    if (known != nullptr && known != record)
        throw Engine::EngineException("The save record of " + std::string(name) + " is registered twice.");
}

// Built on the first call, so it exists even when a static object of another file registers first.
Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

const std::array<std::string_view, SavedTypes::count>& SavedTypes::Names() { return names; }

void SavedTypes::Add(std::string_view name, const Reflection::Type* record)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    for (size_t i = 0; i < count; ++i) {
        if (names[i] != name)
            continue;
        // Checked before the write, so a refused record leaves the earlier one in place.
        Check(name, table.records[i], record);
        table.records[i] = record;
        return;
    }
    for (const auto& [addedName, addedRecord] : table.added) {
        if (addedName != name)
            continue;
        Check(name, addedRecord, record);
        return;
    }
    // The name is copied into a string, so the caller's view need not outlive the call.
    table.added.emplace_back(name, record);
}

// Listed names come first in list order, then the others in the order added, so the order of the
// listed records doesn't depend on which subsystem registered first.
std::vector<const Reflection::Type*> SavedTypes::Types()
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    std::vector<const Reflection::Type*> types;
    for (const Reflection::Type* record : table.records)
        if (record != nullptr)
            types.push_back(record);
    for (const auto& added : table.added)
        types.push_back(added.second);
    return types;
}

// The views point at string literals, so they stay valid after the lock is released. If all but
// "Door" were registered, the result would be just "Door".
std::vector<std::string_view> SavedTypes::Pending()
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    std::vector<std::string_view> pending;
    for (size_t i = 0; i < count; ++i)
        if (table.records[i] == nullptr)
            pending.push_back(names[i]);
    return pending;
}

} // namespace Zividuz::Saves
