/*
 * Checks how a level turns Tiled objects into creator arguments, manager calls and registrations.
 * The factory tests load a level from object descriptions and compare the call log, the recorded
 * arguments or the error text with what is expected; one loads the demo level instead. A large
 * table holds the expected arguments for the first test, which runs through it in a single load.
 * The last test works on the creator tables themselves and puts the shared one back at its end,
 * because new levels start from it.
 */
#include "ObjectFactoryTestSupport.h"

#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace FactoryTesting;
using Framework::Color;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace G = Zividuz::Gameplay;
namespace O = Zividuz::Gameplay::Objects;

namespace {

// One row of the creation table: a Tiled object, the arguments its creator must receive (a
// chamber in them stands for the object's chamber) and where the object must be registered.
struct Row {
    Obj object;
    // Takes the chamber as a parameter because the table is written before a level, and with it a
    // chamber, exists.
    std::function<bool(const Made&, Chamber*)> matches;
    // Spelled as FactoryLevel::Registrations returns it, so order and spacing count: "C N"
    // matches, "N C" would not.
    std::string registrations;
};

// Packs the expected arguments into a check that runs after the load. If the struct has a chamber
// field, the level's chamber is written into the kept copy first, which is why the lambda is
// mutable and why the table can say nullptr there; other structs are compared as given. Arguments
// of another type come back from As as null and make the check false.
template <class A>
Row Expect(Obj object, A expected, std::string registrations)
{
    return Row{std::move(object),
               [expected](const Made& made, Chamber* chamber) mutable {
                   if constexpr (requires { expected.chamber; })
                       expected.chamber = chamber;
                   const A* got = made.As<A>();
                   return got && *got == expected;
               },
               std::move(registrations)};
}

// Corners are relative to the object that carries them, so its x and y have to be added to get
// positions in the level.
const std::vector<Vector2> triangle{{0, 0}, {10, 0}, {10, 10}};

// Rows are paired with the made objects by position, so a new row needs a place inside the chamber
// (x below 320) and must lead to exactly one created object. It also needs an id of its own,
// because the name "o<id>" is looked up afterwards. Order matters to the two SWITCH rows: they
// expect the sound variants 0 and 1 since the first is made before the second.
std::vector<Row> CreationTable()
{
    using S = Shape;
    // Shared by the GENERIC_INTERACTION rows. The values are chosen apart where a mix-up is
    // likely: scaleX is 1.5 against 2 for scaleY, the two sprites differ, and initState is false
    // beside an initEnabled of true, so swapped properties show up in the comparison.
    O::GenericInteractionSettings interaction;
    interaction.animationType = G::InteractionAnimationType::PULL;
    interaction.interaction = "use_lever";
    interaction.description = "lever_used";
    interaction.spriteBefore = "Objects/lever_up";
    interaction.spriteAfter = "Objects/lever_down";
    interaction.activationSound = "sounds/lever";
    interaction.isForeground = true;
    interaction.initEnabled = true;
    interaction.initState = false;
    interaction.frameDuration = 4;
    interaction.radius = 12.5f;
    interaction.scaleX = 1.5f;
    interaction.scaleY = 2;
    interaction.angle = 90;
    // What is left when the animation name is unknown: "wave" gives NO_ANIMATION and the other
    // settings survive. Lower case is no obstacle for this property, as "pull" is read as PULL.
    O::GenericInteractionSettings unparsed = interaction;
    unparsed.animationType = G::InteractionAnimationType::NO_ANIMATION;
    const std::vector<std::string> interactionProps{
        F("ScaleX", 1.5), F("ScaleY", 2), T("SpriteBeforeActivation", "Objects/lever_up"),
        T("SpriteAfterActivation", "Objects/lever_down"), T("ActivationSound", "sounds/lever"), B("IsForeground", true),
        B("InitEnabled", true), B("InitState", false), I("FrameDuration", 4), T("Interaction", "use_lever"),
        T("DescriptionAfterInteraction", "lever_used"), F("Radius", 12.5), I("Angle", 90)};
    // Adds the name to a copy, so the rows share the base list without seeing each other's
    // "AnimationType".
    auto withAnimation = [&](const std::string& name) {
        std::vector<std::string> p = interactionProps;
        p.push_back(T("AnimationType", name));
        return p;
    };

    // Degrees to radians for the STICKY_BOMB row, whose rotation of 90 becomes the direction (cos
    // r, sin r). As a float the angle is not exactly a quarter turn and its cosine not exactly 0,
    // so the expected direction is computed here instead of being written down as (0, 1).
    const float r = 90 * 0.017453292f;
    // Some rows expect a centre, others the corner: EXIT_SIGN at (10, 10) sized 20 × 10 gives (20,
    // 15), LEVEL_SUMMARY keeps (50, 60). Fractions may be cut: a BLOCK_DOOR 16.9 wide gives 16,
    // and half of a TOOLTIP_TRIGGER's 45 gives 22. An exit sign's "left_up" is not matched and
    // falls back to RIGHT. For DESTRUCTIBLE a known "TypeStr" wins over the number in "Type",
    // while "piano" leaves the choice to the number. An ELEVATOR floor naming a marker that does
    // not exist is dropped, so object 49 ends up with one floor.
    return {
        Expect(Obj{1, "EXIT_SIGN", 10, 10, 20, 10, {I("GoalID", 7), T("Type", "LEFT_UP")}},
               ExitSignArguments{{20, 15}, O::ExitSignType::LEFT_UP, 7}, "C N"),
        Expect(Obj{2, "EXIT_SIGN", 10, 10, 20, 10, {T("Type", "left_up")}},
               ExitSignArguments{{20, 15}, O::ExitSignType::RIGHT, 0}, "C N"),
        Expect(Obj{3, "GENERIC_INTERACTION", 10, 30, 8, 8, withAnimation("pull")},
               GenericInteractionArguments{{14, 34}, interaction}, "C N"),
        Expect(Obj{4, "GENERIC_INTERACTION", 10, 30, 8, 8, withAnimation("wave")},
               GenericInteractionArguments{{14, 34}, unparsed}, "C N"),
        Expect(Obj{5, "SEQUENCE_CODE", 10, 50, 4, 4, {I("SequenceNumber", 2), T("LuaSource", "../never/read.lua")}},
               SequenceCodeArguments{2, ""}, "G N"),
        Expect(Obj{6, "SEQUENCE_CODE", 10, 50, 4, 4, {I("SequenceNumber", -1), T("LuaSource", "intro/start.lua")}},
               SequenceCodeArguments{-1, "intro/start.lua"}, "G N"),
        Expect(Obj{7, "LIGHTNING_BOLT", 40, 40, 0, 0,
                   {C("Color", "#ff102030"), B("IsBackground", true), F("ChargingSpeedA", 1), F("ChargingSpeedB", 2),
                    F("SingleDischargeA", 3), F("SingleDischargeB", 4)},
                   S::POLYLINE, {{0, 0}, {5, 5}, {30, 0}}},
               LightningBoltArguments{nullptr, {40, 40}, {70, 40}, 1, 2, 3, 4, Color(0x10, 0x20, 0x30, 0xff), true}, "C N"),
        Expect(Obj{8, "TILEMAP_MORPH", 50, 50, 0, 0, {}, S::POLYGON, triangle},
               TilemapMorphArguments{nullptr, {50, 50}, triangle}, "C N"),
        Expect(Obj{9, "LEVEL_SUMMARY", 50, 60, 32, 32, {T("AreaName", "AREA_LAB"), T("LevelName", "lab_2")}},
               LevelSummaryArguments{{50, 60}, "AREA_LAB", "lab_2"}, "C N"),
        Expect(Obj{10, "GROWING_TENTACLE", 60, 60, 0, 0,
                   {B("IsForeground", true), F("Radius", 3), B("InitState", true), F("ColorScaler", 0.5)},
                   S::POLYLINE, {{0, 0}, {0, 20}}},
               GrowingTentacleArguments{{60, 60}, {{0, 0}, {0, 20}}, 3, true, true, 0.5f}, "C N"),
        Expect(Obj{11, "MORPH_MASK", 70, 70, 30, 20}, TilemapMorphMaskArguments{{70, 70, 100, 90}}, "N"),
        Expect(Obj{12, "BLOCK_DOOR", 80, 80, 16.9f, 48, {B("InitState", true)}},
               BlockDoorArguments{{80, 80}, 16, 48, true}, "C N"),
        Expect(Obj{13, "JAMMER_RECEIVER", 80, 90, 8, 8, {I("Mode", 2), B("InitEnabled", true)}},
               JammerReceiverArguments{{80, 90}, 2, true}, "G N"),
        Expect(Obj{14, "PORTAL", 90, 90, 16, 32,
                   {B("IsAutomatic", true), F("AutoDirectionX", 1), F("AutoDirectionY", -1), C("LightColor", "#80ff0000")}},
               PortalArguments{{90, 90}, {1, -1}, true, Color(255, 0, 0, 128)}, "C N"),
        Expect(Obj{15, "SEQUENCE_ENTRANCE", 90, 100, 16, 16,
                   {T("NextLevel", "lab_3"), B("InitState", true), T("Screen", "sequence2")}},
               SequenceEntranceArguments{{90, 100}, O::SequenceEntranceScreen::SEQUENCE2, "lab_3", true}, "C N"),
        Expect(Obj{16, "SEQUENCE_ENTRANCE", 90, 100, 16, 16, {T("Screen", "credits")}},
               SequenceEntranceArguments{{90, 100}, O::SequenceEntranceScreen::SEQUENCE0, "", false}, "C N"),
        Expect(Obj{17, "C4", 100, 100, 0, 0, {B("InitTriggered", true)}, S::POLYGON, triangle},
               C4Arguments{true, {100, 100}, triangle, true}, "C N"),
        Expect(Obj{18, "DOT_MATRIX_DISPLAY", 10, 100, 20, 10, {T("Message", "hello")}},
               DotMatrixDisplayArguments{{20, 105}, "hello"}, "C N"),
        Expect(Obj{19, "GOAL", 10, 120, 32, 32, {T("NextLevel", "lab_2"), I("EntrancePreference", 3)}},
               GoalArguments{19, {10, 120}, "lab_2", 3}, "C N"),
        Expect(Obj{20, "HIVE_PLACE", 10, 160, 40, 20,
                   {T("Level", "hub"), B("IsOverworldGoal", true), B("IsOverworldEntry", true), I("TargetLevelGoals", 4),
                    I("EntrancePreference", 2), I("UnlockedGoalID", 9)}},
               HivePlaceArguments{20, false, {30, 170}, nullptr, "hub", true, true, 4, 2, 9}, "N"),
        Expect(Obj{21, "DESTRUCTIBLE", 110, 10, 24, 12,
                   {I("Type", 5), T("TypeStr", "radio"), I("Variant", 1), I("DestroyedVariant", 2), B("IsOn", true)}},
               DestructiblePropArguments{nullptr, {110, 10}, {24, 12}, O::DestructiblePropType::RADIO, 1, 2, true}, "C N"),
        Expect(Obj{22, "DESTRUCTIBLE", 110, 10, 24, 12, {I("Type", 5), T("TypeStr", "")}},
               DestructiblePropArguments{nullptr, {110, 10}, {24, 12}, O::DestructiblePropType::TV, 0, 0, false}, "C N"),
        Expect(Obj{23, "DESTRUCTIBLE", 110, 10, 24, 12, {I("Type", 5), T("TypeStr", "piano")}},
               DestructiblePropArguments{nullptr, {110, 10}, {24, 12}, O::DestructiblePropType::TV, 0, 0, false}, "C N"),
        Expect(Obj{145, "DESTRUCTIBLE", 110, 10, 24, 12, {I("Type", 5), T("TypeStr", "tv_info")}},
               DestructiblePropArguments{nullptr, {110, 10}, {24, 12}, O::DestructiblePropType::TV_NEWS, 0, 0, false}, "C N"),
        Expect(Obj{146, "DESTRUCTIBLE", 110, 10, 24, 12, {I("Type", 5), T("TypeStr", "COUNT")}},
               DestructiblePropArguments{nullptr, {110, 10}, {24, 12}, O::DestructiblePropType::COUNT, 0, 0, false}, "C N"),
        Expect(Obj{24, "PALM_SCANNER", 110, 30, 8, 16, {B("InitState", true)}}, PalmScannerArguments{{114, 38}, true}, "C N"),
        Expect(Obj{25, "PALM_READER", 110, 50, 8, 16, {B("InitState", true)}}, PalmReaderArguments{{114, 58}, true}, "C N"),
        Expect(Obj{26, "PLAIN_DOOR", 110, 70, 8, 48,
                   {I("Strength", 1), B("IsLeft", true), B("IsOpened", true), B("IsLocked", true), B("CanBeLocked", true)}},
               PlainDoorArguments{nullptr, {110, 70}, 1, true, true, false, true, true}, "C N"),
        Expect(Obj{27, "PLAIN_DOOR", 110, 70, 8, 48, {I("Strength", 2), B("IsLocked", true)}},
               PlainDoorArguments{nullptr, {110, 70}, 2, false, false, true, false, false}, "C N"),
        Expect(Obj{28, "LASER_BEAM", 120, 10, 8, 8, {B("IsOn", true), I("Direction", 3)}},
               LaserBeamArguments{nullptr, {124, 14}, 3, true}, "C N"),
        Expect(Obj{29, "SWITCH", 120, 20, 8, 8,
                   {B("IsOn", true), B("IsTimed", true), F("Timeout", 2.5), B("IsToggle", true), B("IsEnabled", true),
                    F("StateChangeCooldown", 0.25), T("Variant", "lever")}},
               PowerSwitchArguments{{124, 24}, true, true, 2.5f, 0, O::PowerSwitchVariant::LEVER, true, true, 0.25f}, "G N"),
        Expect(Obj{30, "SWITCH", 120, 20, 8, 8, {T("Variant", "button")}},
               PowerSwitchArguments{{124, 24}, false, false, 0, 1, O::PowerSwitchVariant::SLIDE, false, false, 0}, "G N"),
        Expect(Obj{31, "POWER_NODE", 120, 40, 8, 8,
                   {F("InitInput", 0.5), F("InitOutput", 0.25), F("ChargingSpeed", 2), B("IsReinforced", true)}},
               PowerNodeArguments{nullptr, {124, 44}, 0.5f, 0.25f, 2, true}, "G N"),
        Expect(Obj{32, "NUCLEAR_GENERATOR", 120, 60, 8, 8, {F("InitState", 0.75), B("InitFuelState", true)}},
               NuclearGeneratorArguments{nullptr, {120, 60}, 0.75f, true}, "G N"),
        Expect(Obj{33, "NUCLEAR_CORE_DISPENSER", 120, 80, 8, 8}, NuclearCoreDispenserArguments{{120, 80}}, "G N"),
        Expect(Obj{34, "UPGRADE_CONTAINER", 100, 100, 32, 16,
                   {T("UpgradeType", "DASH"), B("IsBroken", true), F("LabelOffsetX", 2), F("LabelOffsetY", -3),
                    T("Sequence", "seq_upgrade")}},
               UpgradeContainerArguments{34, {116, 116}, O::SkillUpgradeType::ENFORCER_OFFENSIVE, true, {2, -3}, "seq_upgrade"},
               "C N"),
        Expect(Obj{35, "UPGRADE_CONTAINER", 100, 100, 32, 16, {T("UpgradeType", "dash")}},
               UpgradeContainerArguments{35, {116, 116}, O::SkillUpgradeType::MORPHING_IN_WATER, false, {0, 0}, ""}, "C N"),
        // By number too; the jar's creator refuses one outside the table.
        Expect(Obj{58, "UPGRADE_CONTAINER", 100, 100, 32, 16, {T("UpgradeType", "4")}},
               UpgradeContainerArguments{58, {116, 116}, O::SkillUpgradeType::ECHOLOCATION, false, {0, 0}, ""}, "C N"),
        Expect(Obj{59, "UPGRADE_CONTAINER", 100, 100, 32, 16, {T("UpgradeType", "14")}},
               UpgradeContainerArguments{59, {116, 116}, static_cast<O::SkillUpgradeType>(14), false, {0, 0}, ""}, "C N"),
        Expect(Obj{60, "UPGRADE_CONTAINER", 100, 100, 32, 16, {T("UpgradeType", "4x")}},
               UpgradeContainerArguments{60, {116, 116}, O::SkillUpgradeType::MORPHING_IN_WATER, false, {0, 0}, ""}, "C N"),
        Expect(Obj{36, "LAMP", 120, 120, 0, 0,
                   {C("Color", "#ffffffff"), F("Intensity", 0.5), F("Radius", 64), F("Bleeding", 0.25), T("Sprite", "lamp"),
                    B("Hanging", true), F("InitState", 1), F("Flickering", 0.125), B("IsCastingShadows", true)},
                   S::POLYLINE, {{0, 0}, {0, -30}}},
               LampArguments{{120, 90}, {120, 120}, Color(255, 255, 255, 255), 0.5f, 64, 0.25f, true, "lamp", true, 1, 0.125f},
               "C N"),
        Expect(Obj{37, "OBSTACLE", 130, 130, 20, 10, {I("Strength", 3)}},
               ObstacleArguments{{130, 130}, 20, 10, 3, nullptr, false}, "C N"),
        Expect(Obj{38, "JAMMER", 130, 150, 8, 8, {I("Mode", 1)}}, JammerArguments{{130, 150}, 1}, "G N"),
        Expect(Obj{39, "GLASS_WALL", 140, 140, 10, 40, {B("IsReinforced", true)}},
               GlassWallArguments{{140, 140}, {150, 180}, true}, "C"),
        Expect(Obj{40, "RIVET", 150, 10, 8, 8, {I("Orientation", 2)}}, RivetObstacleArguments{{150, 10}, 2}, "C N"),
        Expect(Obj{41, "DOOR", 150, 20, 16, 64,
                   {I("Mode", 1), B("IsOpened", true), F("OpeningSpeedScaler", 2), F("ClosingSpeedScaler", 3)}},
               DoorArguments{nullptr, {150, 20}, O::DoorMode::CLOSE_TO_FLOOR, true, 2, 3}, "C N"),
        // "Mode" by its member name, or from the type's default when the object leaves it out.
        Expect(Obj{141, "DOOR", 150, 20, 16, 64, {T("Mode", "CLOSE_TO_FLOOR")}},
               DoorArguments{nullptr, {150, 20}, O::DoorMode::CLOSE_TO_FLOOR, false, 0, 0}, "C N"),
        Expect(Obj{142, "DOOR", 150, 20, 16, 64, {T("Mode", "0")}},
               DoorArguments{nullptr, {150, 20}, O::DoorMode::CLOSE_TO_CEILING, false, 0, 0}, "C N"),
        Expect(Obj{143, "DOOR", 150, 20, 16, 64}, DoorArguments{nullptr, {150, 20}, O::DoorMode::CLOSE_TO_CEILING, false, 0, 0},
               "C N"),
        Expect(Obj{42, "FLOODGATE", 150, 90, 64, 16, {I("Mode", 1), B("IsOpened", true)}},
               FloodGateArguments{nullptr, {150, 90}, O::FloodGateMode::VERTICAL, true}, "C N"),
        Expect(Obj{144, "FLOODGATE", 150, 90, 64, 16, {T("Mode", "VERTICAL")}},
               FloodGateArguments{nullptr, {150, 90}, O::FloodGateMode::VERTICAL, false}, "C N"),
        Expect(Obj{43, "NUCLEAR_CORE", 150, 110, 8, 8}, NuclearCoreArguments{{150, 110}, false}, "G"),
        Expect(Obj{44, "TURRET", 160, 10, 16, 16,
                   {I("ScanAngleA", 10), I("ScanAngleB", 170), I("InitAngle", 45), I("ScanDirection", -1),
                    I("RotationSpeed", 2), B("InitOn", true), T("ProjectileType", "rocket")}},
               TurretArguments{nullptr, {160, 10}, 0, {10, 170, 45, -1, 2, 900.0f}, true, O::TurretProjectileType::ROCKET},
               "C N"),
        Expect(Obj{45, "TURRET", 160, 10, 16, 16, {T("ProjectileType", "laser")}},
               TurretArguments{nullptr, {160, 10}, 0, {0, 0, 0, 0, 0, 900.0f}, false, O::TurretProjectileType::BULLET}, "C N"),
        Expect(Obj{46, "STICKY_BOMB", 160, 40, 0, 0, {B("IsOn", true)}, S::RECTANGLE, {}, "-", 90},
               StickyBombArguments{{160, 40}, {std::cos(r), std::sin(r)}, true}, "G N"),
        Expect(Obj{47, "MECH", 160, 60, 32, 32, {I("Direction", -1)}}, MechArguments{{160, 60}, -1}, "G N"),
        Expect(Obj{48, "MISSILE_TANK", 160, 100, 32, 16, {B("InitState", true), I("Direction", 1)}},
               MissileTankArguments{{160, 100}, 1, true}, "C N"),
        Expect(Obj{49, "ELEVATOR", 170, 10, 32, 32,
                   {I("DefaultFloor", 1), T("Floor0", "floor_top"), T("Floor1", "floor_nowhere"),
                    T("ElevatorConfig", "RIGHT_CLOSED")}},
               ElevatorArguments{1, O::ElevatorConfig::RIGHT_CLOSED, {{170, 200}}}, "G N"),
        Expect(Obj{50, "ELEVATOR", 170, 10, 32, 32,
                   {T("Floor0", "floor_bottom"), T("Floor1", "floor_top"), T("ElevatorConfig", "left_closed")}},
               ElevatorArguments{0, O::ElevatorConfig::FULLY_OPEN, {{170, 280}, {170, 200}}}, "G N"),
        Expect(Obj{51, "SIMPLE_PLANT", 180, 60, 0, 0,
                   {F("Probability", 0.5), I("Seed", 7), I("Density", 3), F("WindMultiplier", 2), I("SpriteClass", 4)},
                   S::POLYGON, triangle},
               SimplePlantArguments{{180, 60}, triangle, 0.5f, 7, 3, O::SimplePlantSpriteClass::SPRUCE, 2}, "C"),
        Expect(Obj{52, "SENTRY_DRONE", 180, 80, 16, 16,
                   {B("IsLocked", true), B("IsProximityMode", true), B("IsReleased", false)}},
               SentrySeatingArguments{{180, 80}, true, false, true}, "G N"),
        Expect(Obj{53, "SCOUT_DRONE", 180, 100, 16, 16, {B("IsDeployed", true)}},
               ScoutDroneArguments{{180, 100}, true, 1.5f}, "G N"),
        Expect(Obj{54, "TURBINE", 200, 10, 20, 40, {B("InitState", true)}},
               TurbineArguments{{210, 30}, {20, 40}, {1, 0}, true}, "C N"),
        Expect(Obj{55, "RAIN_SPLASHES", 200, 60, 0, 0, {F("Intensity", 0.25)}, S::POLYGON, triangle},
               RainSplashesArguments{{200, 60}, triangle, 0.25f}, "C"),
        Expect(Obj{56, "TOOLTIP_TRIGGER", 200, 60, 30, 45,
                   {T("MessageForKeyboard", "tip_jump_kb"), T("MessageForGamepad", "tip_jump_pad"),
                    B("IsTriggeredByPhysics", true), F("InitState", 1), B("DisableAfterUse", true),
                    B("IsTriggeredByImpersonation", true)}},
               TooltipTriggerArguments{{215, 82.5f}, 22, Zividuz::Engine::LocToken::Create("tip_jump_kb"),
                                       Zividuz::Engine::LocToken::Create("tip_jump_pad"), true, 1, true, true},
               "G N"),
        Expect(Obj{57, "INSTAKILL_GRID", 200, 120, 50, 10, {B("IsOn", true)}},
               InstakillGridArguments{{200, 120}, {50, 10}, true}, "C N"),
    };
}

} // namespace

// Loads the whole table as one level, then compares type, arguments, registrations and game for
// each row, and at the end the order of disposal.
TEST(ObjectFactory, EveryRowReachesItsCreatorWithItsArgumentsAndRegistrations)
{
    std::vector<Row> rows = CreationTable();
    // These give the ELEVATOR rows their floors: "floor_top" stands for (170, 200) and
    // "floor_bottom" for (170, 280). Markers make no object, so they do not shift the pairing of
    // rows and made objects.
    std::vector<Obj> objects{Obj{900, "MARKER", 170, 200, 0, 0, {}, Shape::RECTANGLE, {}, "floor_top"},
                             Obj{901, "MARKER", 170, 280, 0, 0, {}, Shape::RECTANGLE, {}, "floor_bottom"}};
    for (const Row& row : rows)
        objects.push_back(row.object);
    FactoryLevel f(objects);
    ASSERT_EQ(f.error, "");
    // Has to end the test on a mismatch, because the loop below uses a row's index to reach into
    // the made objects.
    ASSERT_EQ(f.recorder.made.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Made& made = *f.recorder.made[i];
        // The checks in this loop share their source lines for all rows, so a failure needs the
        // object's id and type to be traced back to the table.
        SCOPED_TRACE("row of object " + std::to_string(rows[i].object.id) + " " + rows[i].object.type);
        // The enum value is compared through its name, which means the type text in the map has to
        // be spelled like the member.
        EXPECT_EQ(ObjectTypeOrderTools::Name(made.type), rows[i].object.type);
        EXPECT_TRUE(rows[i].matches(made, f.Room())) << "arguments differ";
        EXPECT_EQ(f.Registrations(&made, rows[i].object.Name()), rows[i].registrations);
        EXPECT_EQ(made.game, f.level.Game());
    }
    // What the level adopted goes when it is disposed, after the systems that list it.
    f.recorder.calls.clear();
    f.level.Dispose();
    // With the creation lines cleared, one "Dispose" line for each row is left. The first of them
    // belongs to the object made last: with ten rows it would read "Dispose 9".
    EXPECT_EQ(f.recorder.calls.size(), rows.size());
    EXPECT_EQ(f.recorder.calls.front(), "Dispose " + std::to_string(rows.size() - 1));
}

// Three hive places stand in the room and a fourth at x = 400 beyond it, which separates what is
// counted from what is created. The markers do the same for positions, since the one at x = 500
// still has to be found.
TEST(ObjectFactory, CheckpointsAndMarkersAreReadBeforeTheObjects)
{
    FactoryLevel f({
        Obj(1, "HIVE_PLACE", 10, 10, 8, 8),
        Obj(2, "HIVE_PLACE", 10, 30, 8, 8, {B("IsEntry", true), B("IsAutoFirstTimeCheckpoint", true)}),
        Obj(3, "HIVE_PLACE", 10, 50, 8, 8, {B("IsOverworldGoal", true)}),
        Obj(4, "HIVE_PLACE", 400, 10, 8, 8), // in no chamber: counted, not created
        // A polygon marker is kept in absolute coordinates; a marker outside every chamber counts.
        Obj(5, "MARKER", 100, 100, 0, 0, {}, Shape::POLYGON, triangle, "zone"),
        Obj(6, "MARKER", 500, 20, 0, 0, {}, Shape::RECTANGLE, {}, "far"),
        Obj(7, "MARKER", 30, 40, 0, 0, {}, Shape::RECTANGLE, {}, ""),
        Obj(8, "MARKER", 50, 60, 0, 0, {}, Shape::RECTANGLE, {}, "init_cam_position"),
    });
    ASSERT_EQ(f.error, "");
    // Object 4, outside the room, is one of these two, so just one of the three places in the room
    // adds to the count.
    EXPECT_EQ(f.level.CheckpointsToBeActivated, 2);
    EXPECT_EQ(f.recorder.OfType(ObjectTypeOrder::HIVE_PLACE).size(), 3u);
    // The level's list and the chamber's list both hold the three created places; the fourth is in
    // neither.
    EXPECT_EQ(f.level.allHivePlaces.size(), 3u);
    EXPECT_EQ(f.Room()->hiveCheckpoints.size(), 3u);
    for (const Made* made : f.recorder.OfType(ObjectTypeOrder::HIVE_PLACE))
        EXPECT_EQ(made->levelLoads, 1); // once every object exists
    // One hive place with the flag is enough to set it for the whole level; here that is object 2.
    EXPECT_TRUE(f.level.isAutoFirstTimeCheckpoint);
    // The object's position (100, 100) is added to the corners (0, 0), (10, 0) and (10, 10).
    EXPECT_EQ(f.level.namedPolygons.at("zone"), (std::vector<Vector2>{{100, 100}, {110, 100}, {110, 110}}));
    // The polygon "zone" is kept in a map of its own and does not count here. Of the three point
    // markers two are kept under a name.
    EXPECT_EQ(f.level.namedMarkers.size(), 2u);
    EXPECT_EQ(f.level.FindMarker("far"), Vector2(500, 20));
    // This marker is recognised by its name, and its position becomes the starting point of the
    // camera.
    EXPECT_EQ(f.level.initCamPosition, Vector2(50, 60));
}

// A second point of the same name ends the load instead of silently replacing the first, since
// whoever looks the name up could not tell which position is meant.
TEST(ObjectFactory, ADuplicateMarkerNameStopsTheLoadNamingIt)
{
    FactoryLevel markers({Obj(1, "MARKER", 10, 10, 0, 0, {}, Shape::RECTANGLE, {}, "door"),
                          Obj(2, "MARKER", 20, 10, 0, 0, {}, Shape::RECTANGLE, {}, "door")});
    EXPECT_THAT(markers.error, HasSubstr("door"));
    // A polygon and a point may share a name: each map refuses only its own duplicates.
    FactoryLevel mixed({Obj(1, "MARKER", 10, 10, 0, 0, {}, Shape::RECTANGLE, {}, "door"),
                        Obj(2, "MARKER", 20, 10, 0, 0, {}, Shape::POLYLINE, triangle, "door")});
    // A POLYLINE marker is kept with the polygons, so this "door" does not meet the point of the
    // same name.
    EXPECT_EQ(mixed.error, "");
}

// The name is checked while the object is read, so a bad one is reported with the object it came
// from and no hive place is made.
TEST(ObjectFactory, AHivePlaceLevelThatLeavesTheLevelsFolderStopsTheLoad)
{
    // Four ways out of the folder: straight up, down one step and then up two, an absolute path,
    // and a drive prefix.
    for (const char* bad : {"../x", "a/../../x", "/etc/x", "C:x"}) {
        FactoryLevel f({Obj(7, "HIVE_PLACE", 10, 10, 8, 8, {T("Level", bad)})});
        EXPECT_THAT(f.error, HasSubstr("object 7")) << bad;
        // The message has to quote both the property and its value, so that the text can be found
        // in the map.
        EXPECT_THAT(f.error, HasSubstr("\"Level\" \"" + std::string(bad) + "\"")) << bad;
        EXPECT_TRUE(f.recorder.OfType(ObjectTypeOrder::HIVE_PLACE).empty()) << bad;
    }
    // A name may lead into a subfolder, as "world/level2" does, and the dots in "a..b" belong to a
    // file name and are no step upwards. A check that just searched for ".." would wrongly refuse
    // the latter.
    for (const char* good : {"", "hub", "world/level2", "a..b"}) {
        FactoryLevel f({Obj(7, "HIVE_PLACE", 10, 10, 8, 8, {T("Level", good)})});
        EXPECT_EQ(f.error, "") << good;
    }
    // These go to the check directly: Quoted escapes nothing, so a single backslash would spoil
    // the map's JSON before the name was ever looked at. Backslashes have to count as separators
    // in the same way as slashes.
    EXPECT_FALSE(IsConfinedLevelName("..\\x"));
    EXPECT_FALSE(IsConfinedLevelName("a\\..\\..\\x"));
    EXPECT_FALSE(IsConfinedLevelName("\\x"));
    EXPECT_FALSE(IsConfinedLevelName(".."));
}

// A bad mode ends the load, whereas an exit sign with an unmatched "Type" falls back to RIGHT. The
// two kinds of property follow different rules and cannot share one lenient reader.
TEST(ObjectFactory, ADoorModeThatIsNeitherAMemberNameNor0Or1StopsTheLoad)
{
    // Member names are matched exactly, so lower case or a trailing blank is refused. Numbers are
    // taken as text or as int, but have to be 0 or 1: "2", -1 and 7 fail. The type's default helps
    // just when the property is left out, not when it holds a bad value.
    for (const std::string& bad : {T("Mode", "close_to_floor"), T("Mode", "2"), I("Mode", -1), I("Mode", 7),
                                   T("Mode", "CLOSE_TO_FLOOR "), T("Mode", "")}) {
        FactoryLevel f({Obj(9, "DOOR", 10, 10, 24, 64, {bad})});
        EXPECT_THAT(f.error, HasSubstr("object 9")) << bad;
        EXPECT_THAT(f.error, HasSubstr("\"Mode\"")) << bad;
        // HasSubstr finds an empty text in whatever it is given, so the check below would prove
        // nothing if the level had no file name.
        ASSERT_FALSE(f.level.FileName().empty());
        EXPECT_THAT(f.error, HasSubstr(f.level.FileName())) << bad;
        // The mode is judged before the creator is called, so no door is left behind by the failed
        // load.
        EXPECT_TRUE(f.recorder.OfType(ObjectTypeOrder::DOOR).empty()) << bad;
    }
}

// Flood gates read their mode from an enum of their own but under the same rule: the table accepts
// 1 and "VERTICAL", while the lower-case name and the number 2 are refused here.
TEST(ObjectFactory, AFloodGateModeThatIsNeitherAMemberNameNor0Or1StopsTheLoad)
{
    for (const std::string& bad : {T("Mode", "vertical"), I("Mode", 2)}) {
        FactoryLevel f({Obj(9, "FLOODGATE", 10, 10, 128, 32, {bad})});
        EXPECT_THAT(f.error, HasSubstr("object 9")) << bad;
        EXPECT_THAT(f.error, HasSubstr("\"Mode\"")) << bad;
        EXPECT_THAT(f.error, HasSubstr(f.level.FileName())) << bad;
        EXPECT_TRUE(f.recorder.OfType(ObjectTypeOrder::FLOODGATE).empty()) << bad;
    }
}

// The channels are 0 to 3, so 4 and -1 are the nearest values on either side of the range. Two
// types with two values each make four loads.
TEST(ObjectFactory, AJammerOrReceiverModeOutsideTheFourChannelsStopsTheLoad)
{
    for (const char* type : {"JAMMER", "JAMMER_RECEIVER"})
        for (const std::string& bad : {I("Mode", 4), I("Mode", -1)}) {
            FactoryLevel f({Obj(9, type, 10, 10, 8, 8, {bad})});
            EXPECT_THAT(f.error, HasSubstr("object 9")) << type << bad;
            EXPECT_THAT(f.error, HasSubstr("\"Mode\"")) << type << bad;
            EXPECT_THAT(f.error, HasSubstr(f.level.FileName())) << type << bad;
            // Both types are looked up on each pass. The one that is not in the map is absent
            // anyway, so the loop needs no mapping from the type text to the enum.
            EXPECT_TRUE(f.recorder.OfType(ObjectTypeOrder::JAMMER).empty()) << type << bad;
            EXPECT_TRUE(f.recorder.OfType(ObjectTypeOrder::JAMMER_RECEIVER).empty()) << type << bad;
        }
}

// A portal may name one that is made after it: o1 targets o2, which does not exist yet when o1 is
// created. Connecting on the spot would miss it, so the connections wait for the end of the layer
// and then follow the order of creation. In the log 0 and 1 are the portals' indexes, followed by
// the names of their targets.
TEST(ObjectFactory, PortalsConnectWhenTheLayerEndsInCreationOrder)
{
    FactoryLevel f({Obj(1, "PORTAL", 10, 10, 8, 8, {T("Target", "o2")}), Obj(2, "PORTAL", 30, 10, 8, 8, {T("Target", "o1")}),
                    Obj(3, "EXIT_SIGN", 50, 10, 8, 8)});
    ASSERT_EQ(f.error, "");
    // The exit sign after the portals is made before any connection.
    EXPECT_THAT(f.recorder.calls, ElementsAre("Create PORTAL", "Create PORTAL", "Create EXIT_SIGN", "ConnectTo 0 o2",
                                              "ConnectTo 1 o1"));
}

// The counter starts again with each layer: the three switches in "Objects" get 0, 1 and 2, and
// the one in "Objects+" gets 0 and not 3.
TEST(ObjectFactory, SwitchSoundVariantsCountPerLayer)
{
    // Places the switches 20 apart from x = 10, so three of them stand at 10, 30 and 50, well
    // inside the chamber. The first id is a parameter to keep ids distinct between layers.
    const auto switches = [](int first, int count) {
        std::vector<Obj> list;
        for (int i = 0; i < count; ++i)
            list.push_back(Obj(first + i, "SWITCH", 10.0f + 20 * i, 10, 8, 8));
        return list;
    };
    // The constructor that takes whole layers has no default for its options, hence the empty
    // braces at the end.
    FactoryLevel f({{"Objects", switches(1, 3)}, {"Objects+", switches(10, 1)}, {"Objects++", {}}}, {});
    ASSERT_EQ(f.error, "");
    std::vector<int32_t> variants;
    // The result of As is used without a null check, which holds because the map contains nothing
    // but switches.
    for (const Made* m : f.recorder.made)
        variants.push_back(m->As<PowerSwitchArguments>()->soundVariant);
    EXPECT_THAT(variants, ElementsAre(0, 1, 2, 0));
}

// A depth set on the object itself wins over its class, but one inherited from the type does not.
// Object 1 therefore spawns by class 3 and object 2 by biomass 12. "giant" is no known class, so
// object 3 falls back on the depth, here the type's 5. Class names are read in either case, as
// "enforcer" and "INFILTRATOR" show.
TEST(ObjectFactory, MonstersSpawnThroughThePlayerManager)
{
    FactoryLevel f({
        // "Depth" comes from the object type (5): the class still decides.
        Obj(1, "MONSTER", 10, 10, 0, 0, {T("Class", "enforcer")}),
        Obj(2, "MONSTER", 20, 10, 0, 0, {T("Class", "enforcer"), I("Depth", 12), B("StartsInJar", true)}),
        Obj(3, "MONSTER", 30, 10, 0, 0, {T("Class", "giant"), B("IsPlayer", true)}),
        Obj(4, "MONSTER", 40, 10, 0, 0, {T("Class", "INFILTRATOR"), B("IsOverworldSpawn", true)}),
    });
    ASSERT_EQ(f.error, "");
    // set_Player comes right after the spawn it belongs to, and its 2 is the third monster counted
    // from 0. Object 4 is spawned as well, because this load does not continue from a previous
    // level.
    EXPECT_THAT(f.recorder.calls,
                ElementsAre("SpawnMonster class 3 at 10,10", "SpawnMonster biomass 12 at 20,10 in a jar",
                            "SpawnMonster biomass 5 at 30,10", "set_Player 2",
                            "SpawnMonster class 2 at 40,10"));
    // The manager owns the monsters and they are not entered under their object's name, so a
    // lookup has to come back empty.
    EXPECT_EQ(f.level.FindObject("o1"), nullptr);

    // The same overworld spawn as object 4 above, now with a level that continues from a previous
    // one: it is passed over and the player manager is not asked for a monster.
    Options continuing;
    continuing.continuingFromPreviousLevel = true;
    FactoryLevel later({Obj(4, "MONSTER", 40, 10, 0, 0, {T("Class", "INFILTRATOR"), B("IsOverworldSpawn", true)})},
                       continuing);
    ASSERT_EQ(later.error, "");
    EXPECT_THAT(later.recorder.calls, IsEmpty());
}

// Humans, corpses and cocoons go to their managers and not to a creator, so no "Create" line may
// appear in the log. A corpse starts as an ordinary human that is then put into its pose.
TEST(ObjectFactory, HumansAndCorpsesComeFromTheHumanManager)
{
    // The points p0, p1 and p2 are relative to the object, and p1 is where the middle of the body
    // goes. The upper and lower parts are set 13 away from it, towards p0 and p2. For the corpse
    // at (100, 100) p1 is (100, 120), so the upper part lands at y = 120 - 13 = 107 and the lower
    // one at x = 100 + 13 = 113.
    const std::vector<Vector2> pose{{0, 0}, {0, 20}, {20, 20}};
    FactoryLevel f({
        Obj(1, "HUMAN", 10, 10, 0, 0,
            {T("Weapon", "Shotgun"), T("PropAction", "sitting_on_toilet"), B("IsHazmat", true), B("IsParka", true),
             B("HasAntenna", true), I("FacingDirection", -1), B("IsScientist", true), I("Model", 2), F("Color", 0.5)}),
        Obj(2, "HUMAN", 20, 10, 0, 0, {T("PropAction", "dancing"), B("IsHazmat", true)}),
        Obj(3, "HUMAN_CORPSE", 100, 100, 0, 0, {}, Shape::POLYLINE, pose),
        Obj(4, "HUMAN_CORPSE", 100, 200, 0, 0, {B("IsStillAlive", true)}, Shape::POLYLINE, pose),
        Obj(5, "HUMAN_CORPSE", 200, 100, 0, 0, {}, Shape::POLYLINE, {{0, 0}, {0, 0}, {0, 30}}),
        Obj(6, "HUMAN_CORPSE", 200, 200, 0, 0, {}, Shape::POLYLINE, {{0, 0}, {0, 20}}),
        Obj(7, "COCOON", 250, 250, 0, 0),
    });
    ASSERT_EQ(f.error, "");
    ASSERT_NE(f.humans, nullptr);
    // Two humans and four corpses; the cocoon comes from another manager and has no config.
    ASSERT_EQ(f.humans->configs.size(), 6u);
    // Fields that are not set here keep their defaults and the whole struct is compared, so a
    // value read into the wrong field shows as well.
    O::HumanConfig dressed;
    dressed.weaponType = "Shotgun";
    dressed.propAction = O::PropActionType::SITTING_ON_TOILET;
    // Object 1 sets both IsHazmat and IsParka, and the parka wins. With IsHazmat alone, as for
    // object 2, the armor is HAZMAT.
    dressed.armor = O::ArmorType::PARKA;
    dressed.hasAntenna = true;
    dressed.facingDirection = -1;
    dressed.isScientist = true;
    dressed.model = 2;
    dressed.color = 0.5f;
    EXPECT_EQ(f.humans->configs[0], dressed);
    // "dancing" is no known action. It becomes NONE and the human is still made, without an error.
    EXPECT_EQ(f.humans->configs[1].propAction, O::PropActionType::NONE);
    EXPECT_EQ(f.humans->configs[1].armor, O::ArmorType::HAZMAT);
    // Object 4 is marked IsStillAlive, so it is posed like object 3 but gets no DieQuietly. For
    // object 5 the missing direction concerns the upper part alone; the lower one still goes 13
    // towards p2, from (200, 100) to (200, 113). Object 6 has two points where a pose needs three,
    // so its human is created and then left as it is.
    EXPECT_THAT(f.recorder.calls,
                ElementsAre("GetNewHuman at 10,10", "GetNewHuman at 20,10",
                            // p0 (100, 100), p1 (100, 120), p2 (120, 120)
                            "GetNewHuman at 100,100", "PlatformerPhysics off", "Teleport upper 100,107",
                            "Teleport middle 100,120", "Teleport lower 113,120", "DieQuietly",
                            "GetNewHuman at 100,200", "PlatformerPhysics off", "Teleport upper 100,207",
                            "Teleport middle 100,220", "Teleport lower 113,220",
                            // p0 = p1: the upper body goes 13 to the right.
                            "GetNewHuman at 200,100", "PlatformerPhysics off", "Teleport upper 213,100",
                            "Teleport middle 200,100", "Teleport lower 200,113", "DieQuietly",
                            "GetNewHuman at 200,200", "CreateCocoon at 250,250"));
    // Humans can be found by their object's name, unlike monsters and, as the next check shows,
    // cocoons.
    EXPECT_EQ(f.level.FindObject("o1"), f.humans->humans[0].get());
    EXPECT_EQ(f.level.FindObject("o7"), nullptr);
}

// A wrong shape has two outcomes, depending on the type: some stop the load with a message, others
// are passed over and the load goes on.
TEST(ObjectFactory, ShapesTheRowsNeed)
{
    // The temporary level lives until the end of the statement, so its error can be compared in
    // place.
    EXPECT_EQ(FactoryLevel({Obj(1, "TILEMAP_MORPH", 10, 10, 8, 8)}).error, "TILEMAP_MORPH must be a polygon.");
    EXPECT_EQ(FactoryLevel({Obj(1, "GROWING_TENTACLE", 10, 10, 0, 0, {}, Shape::POLYGON, triangle)}).error,
              "GROWING_TENTACLE must be a polyline.");
    // None of the first four objects has the shape its type needs: rectangles for the bolt, the
    // lamp and the rain, an open line for the plant. They are skipped without an error. A lamp
    // accepts a polygon as well as a polyline, so the last object is the single one made.
    FactoryLevel quiet({Obj(1, "LIGHTNING_BOLT", 10, 10, 8, 8), Obj(2, "LAMP", 20, 10, 8, 8),
                        Obj(3, "SIMPLE_PLANT", 30, 10, 0, 0, {}, Shape::POLYLINE, triangle),
                        Obj(4, "RAIN_SPLASHES", 40, 10, 8, 8), Obj(5, "LAMP", 50, 10, 0, 0, {}, Shape::POLYGON, triangle)});
    EXPECT_EQ(quiet.error, "");
    ASSERT_EQ(quiet.recorder.made.size(), 1u);
    // The lamp's position (50, 10) plus the triangle's corner (10, 10).
    EXPECT_EQ(quiet.recorder.made[0]->As<LampArguments>()->hookPosition, Vector2(60, 20));
}

// In contrast to a door's mode, an unknown upgrade name lets the load finish. The written line is
// then the one sign that the map asked for something else, so its full text is checked.
TEST(ObjectFactory, AnUpgradeNameTheGameLacksKeepsTheDefaultAndSaysSo)
{
    // Has to exist before the level, because the line is written while the constructor of
    // FactoryLevel runs the load.
    LevelTesting::LineRecorder lines;
    FactoryLevel loaded({Obj{34, "UPGRADE_CONTAINER", 100, 100, 32, 16, {T("UpgradeType", "SUPER_JUMP")}}});
    EXPECT_EQ(loaded.error, "");
    EXPECT_THAT(lines.lines, ::testing::Contains(HasSubstr("Property UpgradeType of object 34 \"o34\" in layer Objects of "
                                                           "objects.json is \"SUPER_JUMP\", no name it knows: "
                                                           "MORPHING_IN_WATER is used instead.")));
}

// The messages are compared in full, as type, object, layer and file together lead to the place in
// the map.
TEST(ObjectFactory, UnsupportedTypesAndMissingCreatorsStopTheLoad)
{
    EXPECT_EQ(FactoryLevel({Obj(1, "ELEVATOR_RAILS", 10, 10, 8, 8)}).error,
              "Unsupported object type \"ELEVATOR_RAILS\" of object 1 \"o1\" in layer Objects of objects.json.");
    // With two layers in the map, the message has to name the one that holds the object,
    // "Objects+", and not the main layer.
    EXPECT_EQ(FactoryLevel({{"Objects", {}}, {"Objects+", {Obj(1, "VERLET_LAMP_STRIP", 10, 10, 8, 8)}}}, {}).error,
              "Unsupported object type \"VERLET_LAMP_STRIP\" of object 1 \"o1\" in layer Objects+ of objects.json.");
    // The minecart has a type and a system but no row: the level reader never makes one.
    EXPECT_EQ(FactoryLevel({Obj(1, "MINECART", 10, 10, 64, 32)}).error,
              "Unsupported object type \"MINECART\" of object 1 \"o1\" in layer Objects of objects.json.");
    // A type the object-type file lacks is named as written.
    EXPECT_EQ(FactoryLevel({Obj(1, "Gizmo", 10, 10, 8, 8)}).error,
              "Unsupported object type \"Gizmo\" of object 1 \"o1\" in layer Objects of objects.json.");
    // Outside every chamber nothing is asked, not even whether the type is supported.
    EXPECT_EQ(FactoryLevel({Obj(1, "ELEVATOR_RAILS", 400, 10, 8, 8), Obj(2, "EXIT_SIGN", 330, 10, 8, 8)}).error, "");

    // Without the recording creators the level falls back on those it started from.
    // DOT_MATRIX_DISPLAY has none among them and is refused by the creator table. FOG has one, so
    // it gets further and fails with that creator's own message.
    Options bare;
    bare.registerCreators = false;
    EXPECT_EQ(FactoryLevel({Obj(3, "DOT_MATRIX_DISPLAY", 10, 10, 8, 8)}, bare).error,
              "No creator is registered for object type DOT_MATRIX_DISPLAY (object 3 \"o3\" in layer Objects).");
    // The game's own fog creator refuses to make a fog without the game it draws in.
    EXPECT_EQ(FactoryLevel({Obj(4, "FOG", 10, 10, 8, 8)}, bare).error, "A fog needs a running game.");
}

// The map holds one fog in the room and one at x = 400 outside it; the latter is dropped like
// other objects beyond the chambers, so a single fog is made.
TEST(ObjectFactory, FogObjectsAreReadByTheFogReaderIntoTheirChamber)
{
    FactoryLevel f({Obj(4, "FOG", 10, 20, 30, 40, {T("Type", "rain")}), Obj(5, "FOG", 400, 10, 8, 8)});
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.recorder.made.size(), 1u);
    const Made& fog = *f.recorder.made[0];
    ASSERT_NE(fog.As<FogArguments>(), nullptr);
    // "rain" in lower case is accepted, so the case of a fog's type does not matter here.
    EXPECT_EQ(fog.As<FogArguments>()->type, FogType::RAIN);
    // A fog keeps its corner and size as drawn in the map. It is not moved to its centre, which
    // would be (25, 40).
    EXPECT_EQ(fog.As<FogArguments>()->rect.position, Vector2(10, 20));
    EXPECT_EQ(fog.As<FogArguments>()->rect.size, Vector2(30, 40));
    // The chamber lists the fog, but a lookup of "o4" does not find it, so other objects cannot
    // refer to a fog by name.
    EXPECT_EQ(f.Registrations(&fog, "o4"), "C");
}

// The source is checked before the creator is called, so a refused one stops the load and leaves
// no object behind.
TEST(ObjectFactory, ALuaSourceMayNotLeaveItsFolder)
{
    // Covers steps upwards at the start, an absolute path, a path that goes down one folder and up
    // two, and that same path written with backslashes.
    for (const char* source : {"../../secrets.lua", "/etc/passwd", "intro/../../x.lua", "a\\\\..\\\\..\\\\b.lua" /* the JSON text of a\..\..\b.lua */, ""}) {
        SCOPED_TRACE(source);
        // The sequence number -1 is what makes the source matter: in the creation table an object
        // with number 2 ignores its "../never/read.lua" and loads. The object has a name of its
        // own, which the message shows in brackets after the id.
        FactoryLevel f({Obj(7, "SEQUENCE_CODE", 10, 10, 8, 8, {I("SequenceNumber", -1), T("LuaSource", source)}, Shape::RECTANGLE,
                            {}, "intro")});
        EXPECT_THAT(f.error, HasSubstr("The Lua source of object 7 (intro) in layer Objects is refused"));
        EXPECT_THAT(f.recorder.made, IsEmpty());
    }
}

// Hive places, markers, portals, goals and monsters are passed over in a restored level, while
// plants, rain splashes and exit signs are still made from the map. Creating the first group here
// as well would give the level a second copy of what the save brings.
TEST(ObjectFactory, ARestoredLevelReadsOnlyWhatItsSaveDoesNotBring)
{
    Options restored;
    restored.restored = true;
    FactoryLevel f({Obj(1, "HIVE_PLACE", 10, 10, 8, 8), Obj(2, "MARKER", 20, 20, 0, 0, {}, Shape::RECTANGLE, {}, "spot"),
                    Obj(3, "PORTAL", 30, 30, 8, 8, {T("Target", "o3")}), Obj(4, "GOAL", 40, 40, 8, 8),
                    Obj(5, "SIMPLE_PLANT", 50, 50, 0, 0, {}, Shape::POLYGON, triangle),
                    Obj(6, "RAIN_SPLASHES", 60, 60, 0, 0, {}, Shape::POLYGON, triangle), Obj(7, "EXIT_SIGN", 70, 70, 8, 8),
                    Obj(8, "MONSTER", 80, 80, 0, 0, {T("Class", "ENFORCER")})},
                   restored);
    ASSERT_EQ(f.error, "");
    // The map does hold a hive place and a marker; neither is read, so the count stays at 0 and
    // the marker map stays empty.
    EXPECT_EQ(f.level.CheckpointsToBeActivated, 0);
    EXPECT_TRUE(f.level.namedMarkers.empty());
    // The list is matched in full, so it also shows that no portal was connected, although the one
    // in the map names a target, and that no monster was spawned.
    EXPECT_THAT(f.recorder.calls, ElementsAre("Create SIMPLE_PLANT", "Create RAIN_SPLASHES", "Create EXIT_SIGN"));
}

// Runs the factory on a real map with the creators a level starts from, without the recording
// ones, so the arguments meet the creators of the game itself.
TEST(ObjectFactory, TheDemoLoadsThroughTheFactory)
{
    LevelTesting::TestWorld world;
    Level level;
    level.Initialize(world, false);
    // The null progress makes this a fresh load, so hive places and markers are read from the map.
    ASSERT_TRUE(level.Load("demo", nullptr));
    EXPECT_EQ(level.initCamPosition, Vector2(120, 200));
    EXPECT_EQ(level.FindMarker("spawn"), Vector2(680, 208));
    // Its two hive places, three jars, two growing tentacles and its sequence-code object, kept
    // by their chambers and the level, and its two cocoons, placed through the cocoon manager.
    EXPECT_EQ(level.AdoptedObjectCount(), 8u);
    EXPECT_EQ(level.FindMarker("east_lookout"), Vector2(768, 128));
    EXPECT_NE(level.FindObject("demo_sequence"), nullptr);
    EXPECT_EQ(level.FindMarker("demo_sequence_spot"), Vector2(248, 136));
    EXPECT_EQ(level.allHivePlaces.size(), 2u);
    // The cast fails the test if the level was given another kind of manager. Cocoons are counted
    // there and are not part of the adopted objects, which are 2 + 3 + 2 + 1 = 8.
    auto* cocoons = dynamic_cast<LevelTesting::RecordingCocoonManager*>(level.Cocoons());
    ASSERT_NE(cocoons, nullptr);
    EXPECT_EQ(cocoons->cocoonsPlaced, 2);
    EXPECT_FALSE(level.isAutoFirstTimeCheckpoint) << "the entry hive saves nothing at the start";
    // Loading again reads the same names without taking them for duplicates.
    ASSERT_TRUE(level.Load("demo", nullptr));
    // The marker is found at the same place again, so the second load did not trip over the names
    // left by the first.
    EXPECT_EQ(level.FindMarker("spawn"), Vector2(680, 208));
    level.Dispose();
}

namespace {
// Carries the size, so the test can tell that its own creator ran and which arguments it was
// given.
struct Grid : GameObject {
    Vector2 size;
};
} // namespace

// A level copies the shared creator table when it is built. Later changes to either table must not
// reach the other, which the test checks by removing and replacing entries in the level's copy.
TEST(ObjectCreators, EachLevelStartsFromTheRegisteredCreators)
{
    // As a gameplay class registers its creator; the game's own grid comes back afterwards.
    const ObjectCreators registered = ObjectCreators::Default();
    // Replaces the shared entry, so it has to run before the level below is built; a level that
    // already exists would keep the creator it copied.
    ObjectCreators::Default().Set<InstakillGridArguments>([](GameSystem*, const InstakillGridArguments& a) {
        auto grid = MakeOwned<Grid>();
        grid->size = a.size;
        return Owned<GameObject>(std::move(grid));
    });
    Level level;
    EXPECT_TRUE(level.objectCreators.Has(ObjectTypeOrder::INSTAKILL_GRID));
    EXPECT_FALSE(level.objectCreators.Has(ObjectTypeOrder::DOT_MATRIX_DISPLAY));
    // A null game will do, because this creator ignores it. The last braces give the object's id,
    // layer and name, which serve the error message and not the creation.
    Owned<GameObject> made = level.objectCreators.Create(nullptr, InstakillGridArguments{{1, 2}, {3, 4}, true}, {9, "Objects", ""});
    ASSERT_NE(dynamic_cast<Grid*>(made.get()), nullptr);
    // (3, 4) is the second pair of the arguments, the size; the position (1, 2) would mean that
    // the fields were mixed up.
    EXPECT_EQ(static_cast<Grid&>(*made).size, Vector2(3, 4));

    // A level's own table changes nothing for the others.
    level.objectCreators.Remove(ObjectTypeOrder::INSTAKILL_GRID);
    EXPECT_TRUE(ObjectCreators::Default().Has(ObjectTypeOrder::INSTAKILL_GRID));
    // Returning an empty Owned is allowed by the creator's type, so Create itself has to look at
    // the result and refuse it.
    level.objectCreators.Set<ExitSignArguments>([](GameSystem*, const ExitSignArguments&) { return Owned<GameObject>(); });
    try {
        level.objectCreators.Create(nullptr, ExitSignArguments{}, {12, "Objects+", "lamp"});
        // Reached when Create returned normally; without this line the test would pass even if no
        // exception was thrown.
        ADD_FAILURE() << "a creator that makes nothing must fail";
    } catch (const LevelException& e) {
        // The id 12, the name "lamp" and the layer "Objects+" come from the braces passed to
        // Create, and the type from the arguments.
        EXPECT_STREQ(e.what(), "The creator of object type EXIT_SIGN (object 12 \"lamp\" in layer Objects+) made no object.");
    }
    level.Dispose();
    // Puts back the copy taken at the start. Without it, levels built by later tests in the same
    // process would begin with the Grid creator.
    ObjectCreators::Default() = registered;
}
