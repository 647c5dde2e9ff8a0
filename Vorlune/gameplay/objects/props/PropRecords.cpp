// The props' registry entries, save records and the DESTRUCTIBLE creator.
#include "gameplay/objects/props/DestructibleProp.h"
#include "gameplay/objects/props/Minecart.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/RivetObstacle.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* propRecord = "Zividuz.Gameplay.Objects.DestructibleProp+Data";
constexpr const char* systemRecord = "Zividuz.Gameplay.Objects.DestructiblePropSystem+Data";

// Puts the prefix, the record name and a dot before the text, so callers begin theirs with the
// field name: "circuitNode names no circuit node." becomes "Corrupted save:
// Zividuz.Gameplay.Objects.DestructibleProp+Data.circuitNode names no circuit node." It never
// returns, so the code after a check can rely on it.
[[noreturn]] void Corrupted(const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + propRecord + "." + what);
}

} // namespace

void DescribeType(Reflection::TypeBuilder<DestructiblePropLayer>& type)
{
    using L = DestructiblePropLayer;
    type.Name("Zividuz.Gameplay.Objects.DestructiblePropLayer", vorluneModule);
    type.Enumerator("LEVEL_BACKGROUND", L::LEVEL_BACKGROUND);
    type.Enumerator("CHARACTER_LAYER_BACK", L::CHARACTER_LAYER_BACK);
    type.Enumerator("CHARACTER_LAYER_FRONT", L::CHARACTER_LAYER_FRONT);
    type.Enumerator("LEVEL_FOREGROUND", L::LEVEL_FOREGROUND);
    type.Enumerator("COUNT", L::COUNT);
}

void DestructibleProp::Describe(Reflection::TypeBuilder<DestructibleProp>& type)
{
    type.Name("Zividuz.Gameplay.Objects.DestructibleProp", vorluneModule).Base<Engine::GameObject>();
}

// The quoted names are separate from the members: renaming a member leaves its registered name
// unchanged, and a new member stays out of the registry until it gets a line here.
void DestructibleProp::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(propRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("parentSystem", &Data::parentSystem);
    type.Field("health", &Data::health);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("spawnsObstacle", &Data::spawnsObstacle);
    type.Field("isFront", &Data::isFront);
    type.Field("type", &Data::type);
    type.Field("layer", &Data::layer);
    type.Field("originalPosition", &Data::originalPosition);
    type.Field("markerSize", &Data::markerSize);
    type.Field("variant", &Data::variant);
    type.Field("destroyedVariant", &Data::destroyedVariant);
    type.Field("circuitNode", &Data::circuitNode);
    type.Field("chamber", &Data::chamber);
    type.Field("obstacle", &Data::obstacle);
    type.Field("stackedProps", &Data::stackedProps);
}

// Plain values are copied across, while pointers to other objects go through SaveRef or SaveRefs
// and come back through Load or LoadRefs in OnLoad. ownedWorld is not recorded; OnLoad obtains a
// world anew.
void DestructibleProp::Data::OnSave(Saves::DataInstances& instances, DestructibleProp& p)
{
    parentSystem = instances.SaveRef(p.parentSystem);
    health = p.health;
    isDestroyed = p.isDestroyed;
    spawnsObstacle = p.spawnsObstacle;
    isFront = p.isFront;
    type = p.type;
    layer = p.layer;
    originalPosition = p.originalPosition;
    markerSize = p.markerSize;
    variant = p.variant;
    destroyedVariant = p.destroyedVariant;
    circuitNode = instances.SaveRef(p.circuitNode);
    chamber = instances.SaveRef(p.chamber);
    obstacle = instances.SaveRef(p.obstacle);
    stackedProps = instances.SaveRefs(p.stackedProps);
}

// Checks the numbers, fills the prop, finds a world and only then initializes, so that
// InitializeForLoad meets restored values. A throw after the number check leaves the prop partly
// filled.
void DestructibleProp::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, DestructibleProp& p)
{
    // Runs before the first write to the prop. A single NaN or infinity, say in markerSize.Y,
    // rejects the whole record.
    for (const float v : {health, originalPosition.X, originalPosition.Y, markerSize.X, markerSize.Y})
        if (!std::isfinite(v))
            Corrupted("health, originalPosition or markerSize is not finite.");
    p.parentSystem = instances.Load<DestructiblePropSystem>(parentSystem);
    p.health = health;
    p.isDestroyed = isDestroyed;
    p.isFront = isFront;
    p.type = type;
    p.layer = layer;
    p.originalPosition = originalPosition;
    p.markerSize = markerSize;
    p.variant = variant;
    p.destroyedVariant = destroyedVariant;
    p.circuitNode = instances.Load<Logic::Nodes::State>(circuitNode);
    // A null circuit node ends the load, whereas a null obstacle is tolerated and handled where
    // spawnsObstacle is restored.
    if (!p.circuitNode)
        Corrupted("circuitNode names no circuit node.");
    p.chamber = instances.Load<Scene::Chamber>(chamber);
    p.obstacle = instances.Load<Obstacle>(obstacle);
    // The flag survives only together with its obstacle: a saved true with a null obstacle loads
    // as false.
    p.spawnsObstacle = spawnsObstacle && p.obstacle;
    p.stackedProps = instances.LoadRefs<DestructibleProp>(stackedProps, std::string(propRecord) + ".stackedProps", "prop");
    // A world offered as a service wins. Otherwise the prop builds one from the game and keeps it
    // in ownedWorld, since the raw pointer would not keep it alive. A null game therefore matters
    // only when no service is found.
    IPropWorld* world = instances.Service<IPropWorld>();
    if (!world) {
        if (!game)
            throw Engine::EngineException(std::string(propRecord) + ": no level to restore into.");
        p.ownedWorld = MakeGamePropWorld(*game);
        world = p.ownedWorld.get();
    }
    p.InitializeForLoad(*world);
}

void DestructiblePropSystem::Describe(Reflection::TypeBuilder<DestructiblePropSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.DestructiblePropSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void DestructiblePropSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(systemRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void DestructiblePropSystem::Data::OnSave(Saves::DataInstances& instances, DestructiblePropSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

// The record holds just the list, not the layer assignment, so that is worked out again.
// AssignToLayers has to follow the assignment to entities, or it would work on the old list.
void DestructiblePropSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, DestructiblePropSystem& system)
{
    system.entities = instances.LoadRefs<DestructibleProp>(entities, std::string(systemRecord) + ".entities", "prop");
    system.AssignToLayers();
}

namespace {

// Nothing here refers to these constants by name; they exist for what their construction does
// during static initialization, so they are not dead code.
const Reflection::Registration<DestructiblePropLayer> layerRegistration;
const Reflection::Registration<DestructibleProp> registration;
const Reflection::Registration<DestructibleProp::Data> dataRegistration;
const Reflection::Registration<DestructiblePropSystem> systemRegistration;
const Reflection::Registration<DestructiblePropSystem::Data> systemDataRegistration;

// Turns creation arguments into an initialized prop, returned as an owned GameObject. The null
// test comes first because the game is dereferenced to build the world.
const Scene::ObjectCreatorRegistration<Scene::DestructiblePropArguments> creator(
    [](Engine::GameSystem* game, const Scene::DestructiblePropArguments& a) {
        if (!game)
            throw Engine::EngineException("A destructible prop needs a running game.");
        auto prop = Engine::MakeOwned<DestructibleProp>();
        // Stored in the prop before Initialize, which takes the world by reference, so that the
        // prop itself keeps it alive.
        prop->ownedWorld = MakeGamePropWorld(*game);
        prop->Initialize(*prop->ownedWorld, a.chamber, a.position, a.markerSize, a.type, a.variant, a.destroyedVariant,
                         a.isOn);
        return Engine::Owned<Engine::GameObject>(std::move(prop));
    });

} // namespace

// Covers rivets and minecarts as well as destructible props. The short keys are literals of their
// own, independent of the full names given in the Describe methods.
void RegisterPropSavedTypes()
{
    Saves::SavedTypes::Add("DestructiblePropSystem", Reflection::TypeOf<DestructiblePropSystem::Data>());
    Saves::SavedTypes::Add("DestructibleProp", Reflection::TypeOf<DestructibleProp::Data>());
    Saves::SavedTypes::Add("RivetObstacleSystem", Reflection::TypeOf<RivetObstacleSystem::Data>());
    Saves::SavedTypes::Add("RivetObstacle", Reflection::TypeOf<RivetObstacle::Data>());
    Saves::SavedTypes::Add("MinecartSystem", Reflection::TypeOf<MinecartSystem::Data>());
    Saves::SavedTypes::Add("Minecart", Reflection::TypeOf<Minecart::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterPropSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
