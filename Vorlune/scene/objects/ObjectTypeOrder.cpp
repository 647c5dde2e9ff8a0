/*
 * Connects object type orders with their names and decides which kinds are kept as saved progress.
 * The name table and the reflected enumerators both expand from the one macro list, so a new
 * member reaches both from there. Name and FromName use the position in that table as the enum
 * value.
 */
#include "scene/objects/ObjectTypeOrder.h"

#include <array>

namespace Zividuz::Scene {

namespace {

// Position equals value because the list runs from 0 to 74 in order without gaps; a gap or a swap
// would make lookups return the wrong member.
constexpr std::array<std::string_view, objectTypeOrderCount> names = {
#define VORLUNE_ORDER_NAME(name, value) #name,
    VORLUNE_OBJECT_TYPE_ORDER(VORLUNE_ORDER_NAME)
#undef VORLUNE_ORDER_NAME
};

} // namespace

void DescribeType(Reflection::TypeBuilder<ObjectTypeOrder>& type)
{
    type.Name("Zividuz.Scene.ObjectTypeOrder", vorluneModule);
#define VORLUNE_ORDER_DESCRIBE(name, value) type.Enumerator(#name, ObjectTypeOrder::name);
    VORLUNE_OBJECT_TYPE_ORDER(VORLUNE_ORDER_DESCRIBE)
#undef VORLUNE_ORDER_DESCRIBE
}

void DescribeType(Reflection::TypeBuilder<LevelObjectSaveMode>& type)
{
    type.Name("Zividuz.Scene.LevelObjectSaveMode", vorluneModule);
    type.Enumerator("SAVE_ALL", LevelObjectSaveMode::SAVE_ALL);
    type.Enumerator("SAVE_PROGRESS", LevelObjectSaveMode::SAVE_PROGRESS);
    type.Enumerator("ANY", LevelObjectSaveMode::ANY);
}

// Anything not listed counts as progress, including NONE and newly added members, so a new scenery
// kind must be added to these cases. IsObjectLoadedExternally relies on the answer whenever the
// mode is not SAVE_ALL.
bool ObjectTypeOrderTools::IsSavedAsProgress(ObjectTypeOrder order)
{
    switch (order) {
    case ObjectTypeOrder::CHAMBER_DECAL:
    case ObjectTypeOrder::EXIT_SIGN:
    case ObjectTypeOrder::REVERB_ZONE:
    case ObjectTypeOrder::AMBIENT_SOUND:
    case ObjectTypeOrder::PARALLAX:
    case ObjectTypeOrder::LIGHT:
    case ObjectTypeOrder::TREE:
    case ObjectTypeOrder::VERLET:
    case ObjectTypeOrder::VERLET_PLANT:
    case ObjectTypeOrder::SIMPLE_PLANT:
    case ObjectTypeOrder::RAIN_SPLASHES:
    case ObjectTypeOrder::FOG:
    case ObjectTypeOrder::ETERNAL_FOG:
        return false;
    default:
        return true;
    }
}

// The range check covers values cast from unchecked integers: 75 or -1 gives an empty view.
std::string_view ObjectTypeOrderTools::Name(ObjectTypeOrder order)
{
    const auto index = static_cast<int32_t>(order);
    return index >= 0 && index < objectTypeOrderCount ? names[static_cast<std::size_t>(index)] : std::string_view{};
}

// Case-sensitive: "LIGHT" gives the member with value 11, while "light" gives nullopt.
std::optional<ObjectTypeOrder> ObjectTypeOrderTools::FromName(std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<ObjectTypeOrder>(i);
    return std::nullopt;
}

} // namespace Zividuz::Scene
