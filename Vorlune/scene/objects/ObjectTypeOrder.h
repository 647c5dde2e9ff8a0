#pragma once
// The global order of object types: a system's place in every pass it joins, and the names
// level files give object types (upper-cased).
#include "saves/LevelObjectSaveMode.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Zividuz::Scene {

// ITEM(member, value)
#define VORLUNE_OBJECT_TYPE_ORDER(ITEM) \
    ITEM(NONE, 0) ITEM(CHAMBER_DECAL, 1) ITEM(EXIT_SIGN, 2) ITEM(GENERIC_INTERACTION, 3) \
    ITEM(GLASS_WALL_UPDATE, 4) ITEM(SEQUENCE_CODE, 5) ITEM(CHAMBER, 6) ITEM(LIGHTNING_BOLT, 7) \
    ITEM(REVERB_ZONE, 8) ITEM(AMBIENT_SOUND, 9) ITEM(PARALLAX, 10) ITEM(LIGHT, 11) ITEM(MARKER, 12) \
    ITEM(TILEMAP_MORPH, 13) ITEM(LEVEL_SUMMARY, 14) ITEM(GROWING_TENTACLE, 15) ITEM(MORPH_MASK, 16) \
    ITEM(BLOCK_DOOR, 17) ITEM(JAMMER_RECEIVER, 18) ITEM(PORTAL, 19) ITEM(SEQUENCE_ENTRANCE, 20) \
    ITEM(C4, 21) ITEM(DOT_MATRIX_DISPLAY, 22) ITEM(ELEVATOR_RAILS, 23) ITEM(SENTRY_SEATING, 24) \
    ITEM(GOAL, 25) ITEM(HIVE_PLACE, 26) ITEM(COCOON, 27) ITEM(TREE, 28) ITEM(DESTRUCTIBLE, 29) \
    ITEM(PALM_SCANNER, 30) ITEM(PALM_READER, 31) ITEM(OBSTACLE_DESTRUCTIBLE, 32) ITEM(PLAIN_DOOR, 33) \
    ITEM(LASER_BEAM, 34) ITEM(SWITCH, 35) ITEM(POWER_NODE, 36) ITEM(NUCLEAR_GENERATOR, 37) \
    ITEM(NUCLEAR_CORE_DISPENSER, 38) ITEM(UPGRADE_CONTAINER, 39) ITEM(LAMP, 40) ITEM(OBSTACLE, 41) \
    ITEM(JAMMER, 42) ITEM(GLASS_WALL, 43) ITEM(RIVET, 44) ITEM(MINECART, 45) ITEM(DOOR, 46) \
    ITEM(FLOODGATE, 47) ITEM(NUCLEAR_CORE, 48) ITEM(TURRET, 49) ITEM(STICKY_BOMB, 50) ITEM(MECH, 51) \
    ITEM(MISSILE_TANK, 52) ITEM(MONSTER, 53) ITEM(HUMAN, 54) ITEM(HUMAN_CORPSE, 55) ITEM(ELEVATOR, 56) \
    ITEM(VERLET, 57) ITEM(VERLET_PLANT, 58) ITEM(SIMPLE_PLANT, 59) ITEM(SENTRY_DRONE, 60) \
    ITEM(SCOUT_DRONE, 61) ITEM(PLAIN_DOOR_FOREGROUND, 62) ITEM(DOOR_FOREGROUND, 63) ITEM(TURBINE, 64) \
    ITEM(WATER, 65) ITEM(RAIN_SPLASHES, 66) ITEM(FOG, 67) ITEM(PORTAL_FOREGROUND, 68) \
    ITEM(ETERNAL_FOG, 69) ITEM(TOOLTIP_TRIGGER, 70) ITEM(GENERIC_INTERACTION_ZOOMED_IN, 71) \
    ITEM(SCRIPTED_OBJECT, 72) ITEM(INSTAKILL_GRID, 73) ITEM(VERLET_LAMP_STRIP, 74)

enum class ObjectTypeOrder : int32_t {
#define VORLUNE_ORDER_ENUMERATOR(name, value) name = value,
    VORLUNE_OBJECT_TYPE_ORDER(VORLUNE_ORDER_ENUMERATOR)
#undef VORLUNE_ORDER_ENUMERATOR
};

inline constexpr int32_t objectTypeOrderCount = 75;

void DescribeType(Reflection::TypeBuilder<ObjectTypeOrder>& type);


class ObjectTypeOrderTools {
public:
    // False for the scenery kinds that a level rebuilds from its file every time.
    static bool IsSavedAsProgress(ObjectTypeOrder order);
    // The member's name; empty for a value that is no member.
    static std::string_view Name(ObjectTypeOrder order);
    // The member whose name is exactly the text.
    static std::optional<ObjectTypeOrder> FromName(std::string_view name);
    // Whether the level's object factory leaves the object out because kept progress brings it.
    static bool IsObjectLoadedExternally(LevelObjectSaveMode saveMode, ObjectTypeOrder order)
    {
        return saveMode != LevelObjectSaveMode::SAVE_ALL && IsSavedAsProgress(order);
    }
};

} // namespace Zividuz::Scene
