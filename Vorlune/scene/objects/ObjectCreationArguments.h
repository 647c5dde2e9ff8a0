/*
 * Carries the starting values of a placed object from the code that reads the level to the creator
 * that builds it. A filled record goes to ObjectCreators::Create, which picks the creator by the
 * record's static objectType and passes on only the record's address as an untyped pointer; the
 * wrapper made by ObjectCreators::Set casts it back. That cast holds only while one objectType
 * belongs to one record type, because the table has a single entry per type and a second
 * registration replaces the first. The records are plain values without behaviour of their own,
 * and their comparisons leave the static objectType out.
 */
#pragma once
// What the object factory hands each creator: the arguments of the gameplay class's
// Initialize after the game, in their order (a row that passes an id before the game keeps it
// first). Where the class takes more than Initialize, the record says what the creator sets.
#include "engine/localization/LocToken.h"
#include "engine/math/AABB.h"
#include "vocabulary/DestructiblePropType.h"
#include "vocabulary/DoorMode.h"
#include "vocabulary/ElevatorConfig.h"
#include "vocabulary/ExitSignType.h"
#include "vocabulary/FloodGateMode.h"
#include "vocabulary/GenericInteractionSettings.h"
#include "vocabulary/PowerSwitchVariant.h"
#include "vocabulary/SequenceEntranceScreen.h"
#include "vocabulary/SimplePlantSpriteClass.h"
#include "vocabulary/SkillUpgradeType.h"
#include "vocabulary/TurretProjectileType.h"
#include "scene/objects/ObjectTypeOrder.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Gameplay::Objects {
// A forward declaration is enough because ObstacleArguments keeps only a pointer to it; code that
// reads the config needs the full definition.
struct ObstacleConfig;
}

namespace Zividuz::Scene {

// Declared only, since the records just carry Chamber pointers. They neither own nor delete the
// chamber, and comparing two records compares the addresses, not the chambers' contents.
class Chamber;

struct ExitSignArguments {
    // This constant makes the record satisfy the ObjectArguments concept and selects the table
    // entry. Being static, it takes no place in brace initialisation, so the first value in the
    // braces is position.
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::EXIT_SIGN;
    Framework::Vector2 position;
    Gameplay::Objects::ExitSignType type = Gameplay::Objects::ExitSignType::RIGHT;
    uint32_t goalId = 0;
    // The defaulted comparison goes through the fields in declaration order and picks up a newly
    // added field by itself. Floats in these records are compared exactly, so a NaN makes a record
    // unequal even to its own copy.
    bool operator==(const ExitSignArguments&) const = default;
};

struct GenericInteractionArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::GENERIC_INTERACTION;
    Framework::Vector2 position;
    // Held by value, so the settings travel with the record, and the defaulted comparison below
    // needs them to be comparable too.
    Gameplay::Objects::GenericInteractionSettings settings;
    bool operator==(const GenericInteractionArguments&) const = default;
};

// A number other than -1 runs that built-in sequence (Initialize (number)); -1 runs the Lua
// script (InitializeScripted (scriptFile)). The creator resolves scriptFile only under the
// Scripts folder of the active mod or of the content, and runs it as a text chunk in the
// sandbox; the factory has already refused absolute names and ".." segments.
struct SequenceCodeArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SEQUENCE_CODE;
    // The default of 0 means that an untouched record asks for built-in sequence 0, not for a
    // script. To run scriptFile the number has to be set to -1 explicitly.
    int32_t sequenceNumber = 0;
    std::string scriptFile;
    // Tests for exactly -1 and not for negative numbers in general: -2 still counts as a built-in
    // sequence number, and scriptFile then plays no part in the choice.
    bool IsScripted() const { return sequenceNumber == -1; }
    bool operator==(const SequenceCodeArguments&) const = default;
};

struct LightningBoltArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::LIGHTNING_BOLT;
    // Null until the reader fills it in. Neither the record nor the table checks it, so a creator
    // that uses the chamber depends on the reader having set it.
    Chamber* chamber = nullptr;
    Framework::Vector2 positionA, positionB;
    // Four neighbouring floats of one type: both charging speeds come first, then both discharges,
    // not A's pair followed by B's. Values given in the wrong order would still compile.
    float chargingSpeedA = 0, chargingSpeedB = 0, singleDischargeA = 0, singleDischargeB = 0;
    Framework::Color lightColor{0, 0, 0, 0};
    bool isBackground = false;
    bool operator==(const LightningBoltArguments&) const = default;
};

struct TilemapMorphArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::TILEMAP_MORPH;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    // The record owns its copy of the points. With position (100, 50), a stored point (8, -4)
    // stands for (108, 46), so moving position moves the whole outline without touching the list.
    std::vector<Framework::Vector2> inputPolygon; // relative to position
    bool operator==(const TilemapMorphArguments&) const = default;
};

struct LevelSummaryArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::LEVEL_SUMMARY;
    Framework::Vector2 position;
    std::string areaName, name;
    bool operator==(const LevelSummaryArguments&) const = default;
};

struct GrowingTentacleArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::GROWING_TENTACLE;
    Framework::Vector2 position;
    // Relative points as in TilemapMorphArguments, so adding position twice, once in the reader
    // and once in the creator, would shift the tentacle by position.
    std::vector<Framework::Vector2> polyline; // relative to position
    float radius = 0;
    bool isForeground = false, initState = false;
    float colorScaler = 0;
    bool operator==(const GrowingTentacleArguments&) const = default;
};

// No Initialize: the creator sets the mask's boundingBox.
struct TilemapMorphMaskArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::MORPH_MASK;
    Engine::AABB boundingBox;
    // Written out by hand over the four bounds, with exact float comparison and no tolerance:
    // boxes whose maxX is 10 and 10.5 differ. A field added to this record must be added here as
    // well, or records differing only in it would compare equal.
    bool operator==(const TilemapMorphMaskArguments& o) const
    {
        return boundingBox.minX == o.boundingBox.minX && boundingBox.minY == o.boundingBox.minY &&
               boundingBox.maxX == o.boundingBox.maxX && boundingBox.maxY == o.boundingBox.maxY;
    }
};

struct BlockDoorArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::BLOCK_DOOR;
    Framework::Vector2 position;
    // Whole numbers, unlike the Vector2 sizes of TurbineArguments and InstakillGridArguments, so a
    // fraction assigned here is cut off: 2.75 becomes 2.
    int32_t width = 0, height = 0;
    bool initState = false;
    bool operator==(const BlockDoorArguments&) const = default;
};

struct JammerReceiverArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::JAMMER_RECEIVER;
    Framework::Vector2 position;
    // A bare integer with no enum behind it, so the compiler accepts whatever number is given, and
    // the record does no range check of its own.
    int32_t mode = 0;
    bool initInputState = false;
    bool operator==(const JammerReceiverArguments&) const = default;
};

// The portal must be a LevelPortal: the factory connects it to "Target" when the layer ends.
struct PortalArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::PORTAL;
    Framework::Vector2 position;
    // Independent of isAutomatic as far as the record goes: a direction may be present while the
    // flag is false, and the flag may be true while the direction is still zero.
    Framework::Vector2 automaticDirection;
    bool isAutomatic = false;
    Framework::Color lightColor{0, 0, 0, 0};
    bool operator==(const PortalArguments&) const = default;
};

struct SequenceEntranceArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SEQUENCE_ENTRANCE;
    Framework::Vector2 position;
    Gameplay::Objects::SequenceEntranceScreen screen = Gameplay::Objects::SequenceEntranceScreen::SEQUENCE0;
    std::string nextLevel;
    bool initState = false;
    bool operator==(const SequenceEntranceArguments&) const = default;
};

struct C4Arguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::C4;
    bool initTriggered = false;
    Framework::Vector2 position;
    std::vector<Framework::Vector2> inputPolygon;
    // TilemapMorphArguments fixes its points as relative to position, while this record carries
    // the choice with it. Relative is the default, so a reader supplying absolute points has to
    // clear the flag.
    bool isPolyRelative = true;
    bool operator==(const C4Arguments&) const = default;
};

struct DotMatrixDisplayArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::DOT_MATRIX_DISPLAY;
    Framework::Vector2 position;
    std::string message;
    bool operator==(const DotMatrixDisplayArguments&) const = default;
};

// Initialize (id, game, ...): the id comes before the game.
struct GoalArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::GOAL;
    // Zero unless the reader sets it. It stands ahead of position, so brace initialisation by
    // order has to begin with the id.
    uint32_t id = 0;
    Framework::Vector2 position;
    std::string nextLevel;
    uint32_t entrancePreference = 0;
    bool operator==(const GoalArguments&) const = default;
};

// A level name from a map or a save that is opened by name: not rooted and no ".." segment.
bool IsConfinedLevelName(std::string_view name);

// Initialize (id, game, ...). The hive place must be a LevelHivePlace: the level counts its
// checkpoints through it.
struct HivePlaceArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::HIVE_PLACE;
    uint32_t id = 0;
    // LevelHivePlace has public fields with the same names as this one, isOverworldEntry and
    // unlockedGoalID. Filling the record does not touch them; the values reach the hive place only
    // through its creator.
    bool isEntry = false;
    Framework::Vector2 position;
    Chamber* chamber = nullptr;
    std::string nextLevel;
    bool isOverworldGoal = false, isOverworldEntry = false;
    int32_t targetLevelGoals = 0;
    uint32_t entrancePreference = 0;
    uint32_t unlockedGoalID = 0;
    bool operator==(const HivePlaceArguments&) const = default;
};

struct DestructiblePropArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::DESTRUCTIBLE;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    Framework::Vector2 markerSize;
    Gameplay::Objects::DestructiblePropType type = Gameplay::Objects::DestructiblePropType::TOILET;
    // Two separate numbers, one not derived from the other, so changing variant leaves
    // destroyedVariant as it was.
    int32_t variant = 0, destroyedVariant = 0;
    bool isOn = false;
    bool operator==(const DestructiblePropArguments&) const = default;
};

struct PalmScannerArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::PALM_SCANNER;
    Framework::Vector2 position;
    bool initState = false;
    bool operator==(const PalmScannerArguments&) const = default;
};

// Has the same fields as PalmScannerArguments but is a type of its own with its own objectType.
// The type of the record alone decides which creator runs, so handing over the other one compiles
// and makes the other object.
struct PalmReaderArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::PALM_READER;
    Framework::Vector2 position;
    bool initState = false;
    bool operator==(const PalmReaderArguments&) const = default;
};

// After Initialize the creator sets the door's isOpened, isLocked, isLockedForAI and
// canBeLocked from these.
struct PlainDoorArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::PLAIN_DOOR;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    int32_t strength = 0;
    bool isLeft = false;
    // Since these are applied after Initialize, code inside the door's Initialize cannot rely on
    // them. The four flags are independent here: a door can be locked for the AI while isLocked is
    // false.
    bool isOpened = false, isLocked = false, isLockedForAI = false, canBeLocked = false;
    bool operator==(const PlainDoorArguments&) const = default;
};

struct LaserBeamArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::LASER_BEAM;
    Chamber* chamber = nullptr;
    Framework::Vector2 emitterPosition;
    int32_t direction = 0;
    bool initOn = false;
    bool operator==(const LaserBeamArguments&) const = default;
};

struct PowerSwitchArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SWITCH;
    Framework::Vector2 position;
    bool isOn = false, isTimed = false;
    // Carried whether or not isTimed is set, so the number alone does not say that the switch is
    // timed.
    float timeout = 0;
    int32_t soundVariant = 0;
    Gameplay::Objects::PowerSwitchVariant switchVariant = Gameplay::Objects::PowerSwitchVariant::SLIDE;
    bool isToggle = false, isEnabled = false;
    float stateChangeCooldown = 0;
    bool operator==(const PowerSwitchArguments&) const = default;
};

struct PowerNodeArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::POWER_NODE;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    // Three floats in a fixed order, input, output, speed. A swapped pair would go unnoticed by
    // the compiler.
    float initInput = 0, initOutput = 0, chargingSpeed = 0;
    bool isReinforced = false;
    bool operator==(const PowerNodeArguments&) const = default;
};

struct NuclearGeneratorArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::NUCLEAR_GENERATOR;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    // A float, where PalmReaderArguments and others have a bool under the same name. Assigning
    // true stores 1.0, and values in between such as 0.5 are kept.
    float initState = 0;
    bool fuelState = false;
    bool operator==(const NuclearGeneratorArguments&) const = default;
};

struct NuclearCoreDispenserArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::NUCLEAR_CORE_DISPENSER;
    Framework::Vector2 position;
    bool operator==(const NuclearCoreDispenserArguments&) const = default;
};

struct UpgradeContainerArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::UPGRADE_CONTAINER;
    // Placed first as in GoalArguments, so a positional initialiser starts with the id and not
    // with the position.
    uint32_t id = 0;
    Framework::Vector2 position;
    Gameplay::Objects::SkillUpgradeType upgradeType = Gameplay::Objects::SkillUpgradeType::MORPHING_IN_WATER;
    bool isBroken = false;
    Framework::Vector2 labelOffset;
    std::string sequence;
    bool operator==(const UpgradeContainerArguments&) const = default;
};

struct LampArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::LAMP;
    // Two points of the same type with the hook first; exchanging them compiles without complaint.
    Framework::Vector2 hookPosition, position;
    Framework::Color color{0, 0, 0, 0};
    // The order differs from StaticLightSeed, which declares radius and bleeding first and
    // intensity much later. Copy between the two by field name, not by position.
    float intensity = 0, radius = 0, bleeding = 0;
    bool isCastingShadows = false;
    std::string spriteName;
    bool isHanging = false;
    float initState = 0, flickering = 0;
    bool operator==(const LampArguments&) const = default;
};

struct ObstacleArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::OBSTACLE;
    Framework::Vector2 position;
    int32_t width = 0, height = 0, strength = 0;
    // Null by default, meaning that no custom config was given. The pointer is borrowed, so the
    // config has to live at least until the creator has finished with it. Equality compares
    // addresses: two configs with the same contents at different addresses make the records
    // unequal.
    const Gameplay::Objects::ObstacleConfig* customConfig = nullptr;
    bool initDynamic = false;
    bool operator==(const ObstacleArguments&) const = default;
};

struct JammerArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::JAMMER;
    Framework::Vector2 initPosition;
    int32_t mode = 0;
    bool operator==(const JammerArguments&) const = default;
};

struct GlassWallArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::GLASS_WALL;
    // Two corners, not a position and a size as in InstakillGridArguments. A wall from (10, 20) to
    // (30, 80) is 20 wide and 60 high. The record does not put swapped corners in order.
    Framework::Vector2 leftTop, rightBottom;
    bool isReinforced = false;
    bool operator==(const GlassWallArguments&) const = default;
};

struct RivetObstacleArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::RIVET;
    Framework::Vector2 position;
    int32_t orientation = 0;
    bool operator==(const RivetObstacleArguments&) const = default;
};

struct DoorArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::DOOR;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    Gameplay::Objects::DoorMode mode = Gameplay::Objects::DoorMode::CLOSE_TO_CEILING;
    bool isOpened = false;
    // Both start at 0, not at 1, so a reader that leaves them out hands zero scalers to the
    // creator.
    float openingTimeScaler = 0, closingTimeScaler = 0;
    bool operator==(const DoorArguments&) const = default;
};

struct FloodGateArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::FLOODGATE;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    // Of another enum type than the mode of DoorArguments, so a door's mode cannot be passed here
    // by mistake.
    Gameplay::Objects::FloodGateMode mode = Gameplay::Objects::FloodGateMode::HORIZONTAL;
    bool isOpened = false;
    bool operator==(const FloodGateArguments&) const = default;
};

struct NuclearCoreArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::NUCLEAR_CORE;
    Framework::Vector2 initialPosition;
    bool isConsumed = false;
    bool operator==(const NuclearCoreArguments&) const = default;
};

// TurretController::Initialize (game, ...): made and initialised before the turret.
struct TurretControllerArguments {
    // This record has no objectType, so it does not satisfy ObjectArguments and cannot be
    // registered or created alone; it travels inside TurretArguments. The five integers share one
    // type, so only their order tells them apart in a brace initialiser.
    int32_t scanAngleStart = 0, scanAngleEnd = 0, initAngle = 0, initDirection = 0, rotationSpeed = 0;
    float distanceRadius = 0;
    bool operator==(const TurretControllerArguments&) const = default;
};

struct TurretArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::TURRET;
    Chamber* chamber = nullptr;
    Framework::Vector2 position;
    float angle = 0;
    // Held by value, so one record supplies both the controller and the turret, and comparing two
    // turrets compares their controller settings too.
    TurretControllerArguments aiController;
    bool initialOn = false;
    Gameplay::Objects::TurretProjectileType projectileType = Gameplay::Objects::TurretProjectileType::BULLET;
    bool operator==(const TurretArguments&) const = default;
};

struct StickyBombArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::STICKY_BOMB;
    Framework::Vector2 initialPosition;
    Framework::Vector2 direction;
    bool initState = false;
    bool operator==(const StickyBombArguments&) const = default;
};

struct MechArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::MECH;
    Framework::Vector2 initialPosition;
    int32_t direction = 0;
    bool operator==(const MechArguments&) const = default;
};

struct MissileTankArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::MISSILE_TANK;
    Framework::Vector2 position;
    int32_t direction = 0;
    bool initState = false;
    bool operator==(const MissileTankArguments&) const = default;
};

struct ElevatorArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::ELEVATOR;
    int32_t defaultFloor = 0;
    Gameplay::Objects::ElevatorConfig config = Gameplay::Objects::ElevatorConfig::FULLY_OPEN;
    // Empty by default, and not checked against defaultFloor, which starts at 0. The order of the
    // points counts in comparison: the same floors listed in another order make a different
    // record.
    std::vector<Framework::Vector2> floors;
    bool operator==(const ElevatorArguments&) const = default;
};

struct SimplePlantArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SIMPLE_PLANT;
    Framework::Vector2 position;
    // Resolved like the polygon of TilemapMorphArguments: position (40, 10) and a point (-5, 2)
    // give (35, 12).
    std::vector<Framework::Vector2> polygon; // relative to position
    float probability = 0;
    int32_t seed = 0, density = 0;
    Gameplay::Objects::SimplePlantSpriteClass spriteClass = Gameplay::Objects::SimplePlantSpriteClass::GRASS;
    float windMul = 0;
    bool operator==(const SimplePlantArguments&) const = default;
};

// The seating, which owns its sentry drone.
struct SentrySeatingArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SENTRY_DRONE;
    Framework::Vector2 seatingPosition;
    // Three separate flags; the record allows isLocked and isReleased to be true together and
    // leaves it to the creator what that means.
    bool isLocked = false, isReleased = false, isProximity = false;
    bool operator==(const SentrySeatingArguments&) const = default;
};

struct ScoutDroneArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::SCOUT_DRONE;
    Framework::Vector2 position;
    bool isDeployed = false;
    // Starts at 0, so a value the reader leaves out arrives as zero and not as a neutral factor of
    // 1.
    float heuristicMultiplier = 0;
    bool operator==(const ScoutDroneArguments&) const = default;
};

struct TurbineArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::TURBINE;
    Framework::Vector2 position, size, orientation;
    bool initState = false;
    bool operator==(const TurbineArguments&) const = default;
};

struct RainSplashesArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::RAIN_SPLASHES;
    Framework::Vector2 position;
    std::vector<Framework::Vector2> points; // relative to position
    float intensity = 0;
    bool operator==(const RainSplashesArguments&) const = default;
};

struct TooltipTriggerArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::TOOLTIP_TRIGGER;
    Framework::Vector2 position;
    // An integer, while LampArguments and GrowingTentacleArguments keep their radius as a float;
    // 12.7 assigned here becomes 12.
    int32_t radius = 0;
    Engine::LocToken messageForKB, messageForGamepad;
    bool isTriggeredByPhysics = false;
    float initState = 0;
    bool disableAfterUse = false, isTriggeredByImpersonation = false;
    // Compares each LocToken by its index and token and the other fields directly. Because the
    // list is kept by hand, a new field has to be added here, or two triggers differing only in it
    // would count as equal.
    bool operator==(const TooltipTriggerArguments& o) const
    {
        return position == o.position && radius == o.radius && messageForKB.index == o.messageForKB.index &&
               messageForKB.token == o.messageForKB.token && messageForGamepad.index == o.messageForGamepad.index &&
               messageForGamepad.token == o.messageForGamepad.token && isTriggeredByPhysics == o.isTriggeredByPhysics &&
               initState == o.initState && disableAfterUse == o.disableAfterUse &&
               isTriggeredByImpersonation == o.isTriggeredByImpersonation;
    }
};

struct InstakillGridArguments {
    static constexpr ObjectTypeOrder objectType = ObjectTypeOrder::INSTAKILL_GRID;
    // The size is an extent, not a second corner as in GlassWallArguments, so changing position
    // moves the grid without resizing it.
    Framework::Vector2 position, size;
    bool isOn = false;
    bool operator==(const InstakillGridArguments&) const = default;
};

} // namespace Zividuz::Scene
