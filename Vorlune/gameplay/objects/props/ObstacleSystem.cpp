/*
 * Ties obstacles to the engine: a system that updates, draws and hands them from chamber to
 * chamber, records that save and restore them, and a creator that builds them from level
 * arguments. A load first copies the plain fields, lets InitializeForLoad rebuild the grid from
 * them, and only then lays the saved points, joints and angles over it. Data that doesn't fit the
 * rebuilt grid ends the load with an exception. Static objects near the end register the types,
 * the creator and the save records at program start.
 */
#include "gameplay/objects/props/Obstacle.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/Owned.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/props/GameObstacleWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/joints/MalleableDistanceJoint.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* obstacleRecord = "Zividuz.Gameplay.Objects.Obstacle+Data";
// A chamber's system made while the level runs takes its sorted place in the passes.
constexpr int32_t sortedInsertion = 1;

// Names the record and field in the message. Being noreturn, it lets OnLoad go on after a check
// without a return of its own.
[[noreturn]] void Corrupted(const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + obstacleRecord + "." + what);
}

bool Finite(Framework::Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

} // namespace

Scene::ObjectSystem* Obstacle::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new ObstacleSystem(subtype);
}

Obstacle::ObstacleSystem::ObstacleSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<Obstacle>(Scene::ObjectTypeOrder::OBSTACLE, subtype)
{
    // The type's order number serves as the rank in both layers, so obstacles keep the same place
    // among the other types when updating and when drawing.
    SetLayer(Scene::ObjectLayers::UPDATE, static_cast<int32_t>(Scene::ObjectTypeOrder::OBSTACLE));
    SetLayer(Scene::ObjectLayers::BG2, static_cast<int32_t>(Scene::ObjectTypeOrder::OBSTACLE));
}

void Obstacle::ObstacleSystem::OnChamberActivate()
{
    for (Obstacle* obstacle : entities)
        obstacle->OnChamberActivate();
}

void Obstacle::ObstacleSystem::OnChamberDeactivate()
{
    for (Obstacle* obstacle : entities)
        obstacle->OnChamberDeactivate();
}

void Obstacle::ObstacleSystem::Update()
{
    for (Obstacle* obstacle : entities)
        obstacle->Update();
}

void Obstacle::ObstacleSystem::DrawBackground2(BatchManager& batches)
{
    // The pass has the fast sprite batch open.
    for (Obstacle* obstacle : entities)
        obstacle->Draw(batches, 0.0f, 0.0f);
}

// Moves the obstacles that reach into the other chamber. The box is computed afresh here instead
// of being read from realtimeAABB.
void Obstacle::ObstacleSystem::TakeOverIntersectingObjects(Scene::Chamber&, Scene::Chamber& to)
{
    for (std::size_t i = 0; i < entities.size();) {
        Obstacle* obstacle = entities[i];
        if (obstacle->ComputeAABB().Overlaps(to.Bounds())) {
            // The list shrinks under the walk: the next obstacle now has this index.
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
            // Added only after the erase, so the obstacle isn't in two lists at once. The subtype
            // goes along with it.
            to.AddObject(*obstacle, sortedInsertion, objectType.subtype);
        } else {
            ++i;
        }
    }
}

void Obstacle::ObstacleSystem::Describe(Reflection::TypeBuilder<ObstacleSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Obstacle+ObstacleSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void Obstacle::ObstacleSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Obstacle+ObstacleSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

// Holds only references to the obstacles; their state is in Obstacle::Data.
void Obstacle::ObstacleSystem::Data::OnSave(Saves::DataInstances& instances, ObstacleSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void Obstacle::ObstacleSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, ObstacleSystem& system)
{
    system.entities = instances.LoadRefs<Obstacle>(
        entities, "Zividuz.Gameplay.Objects.Obstacle+ObstacleSystem+Data.entities", "obstacle");
}

// The messages of Corrupted use these field names, so a renamed field needs its message changed
// too.
void Obstacle::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(obstacleRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("config", &Data::config);
    type.Field("startPosition", &Data::startPosition);
    type.Field("width", &Data::width);
    type.Field("height", &Data::height);
    type.Field("freezeTime", &Data::freezeTime);
    type.Field("strength", &Data::strength);
    type.Field("hurtLife", &Data::hurtLife);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("initDynamic", &Data::initDynamic);
    type.Field("isFrozen", &Data::isFrozen);
    type.Field("isPermanentlyDestroyed", &Data::isPermanentlyDestroyed);
    type.Field("angles", &Data::angles);
    type.Field("points", &Data::points);
    type.Field("constraints", &Data::constraints);
}

// Copies the config by value, so later changes to the obstacle don't reach the record. Points and
// joints are stored in grid order, which OnLoad relies on when it copies them back by index. The
// world isn't stored; OnLoad finds or makes one.
void Obstacle::Data::OnSave(Saves::DataInstances&, Obstacle& o)
{
    config = *o.config;
    startPosition = o.startPosition;
    width = o.width;
    height = o.height;
    freezeTime = o.freezeTime;
    strength = o.strength;
    hurtLife = o.hurtLife;
    isDestroyed = o.isDestroyed;
    initDynamic = o.initDynamic;
    isFrozen = o.isFrozen;
    isPermanentlyDestroyed = o.isPermanentlyDestroyed;
    angles = o.angles;
    points.assign(o.points.size(), {});
    for (std::size_t i = 0; i < o.points.size(); ++i)
        points[i].CopyFrom(*o.points[i]);
    constraints.assign(o.constraints.size(), {});
    for (std::size_t i = 0; i < o.constraints.size(); ++i)
        constraints[i].CopyFrom(*o.constraints[i]);
}

void Obstacle::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Obstacle& o)
{
    // Caps the force of a saved config: 5 becomes 3, while 1 stays 1.
    config.destructionForceMultiplier = std::min(config.destructionForceMultiplier, 3.0f);
    // An enum read from a record can hold a number that has no enumerator.
    if (config.destructionParticle != ObstacleDestructionParticle::RUBBLE &&
        config.destructionParticle != ObstacleDestructionParticle::GLASS)
        Corrupted("config.destructionParticle is " + std::to_string(static_cast<int32_t>(config.destructionParticle)) +
                  ".");
    // A world offered as a service comes first. Otherwise the obstacle gets one of its own, which
    // needs the game to be a GameSystem.
    IObstacleWorld* world = instances.Service<IObstacleWorld>();
    if (!world) {
        auto* system = dynamic_cast<Engine::GameSystem*>(game);
        if (!system)
            throw Engine::EngineException(std::string(obstacleRecord) + ": no level to restore into.");
        // The obstacle owns this world, so the reference passed to InitializeForLoad stays good
        // after this function returns.
        o.ownedWorld = std::make_unique<GameObstacleWorld>(*system);
        world = o.ownedWorld.get();
    }
    // InitializeForLoad receives nothing but the world, so the config, sizes and flags must be in
    // the obstacle before it is called.
    o.config = std::make_shared<ObstacleConfig>(config);
    o.startPosition = startPosition;
    o.width = width;
    o.height = height;
    o.freezeTime = freezeTime;
    o.strength = strength;
    o.hurtLife = hurtLife;
    o.isDestroyed = isDestroyed;
    o.initDynamic = initDynamic;
    o.isFrozen = isFrozen;
    o.isPermanentlyDestroyed = isPermanentlyDestroyed;
    try {
        // A config the obstacle refuses is reported as a corrupted save, with the original reason
        // kept in the text.
        o.InitializeForLoad(*world);
    } catch (const Scene::ObjectArgumentsException& e) {
        Corrupted(std::string("config: ") + e.what());
    }
    // The rebuilt grid follows from the record's sizes; lists of another grid are refused.
    if (points.size() != o.points.size())
        Corrupted("points holds " + std::to_string(points.size()) + " points, the obstacle " +
                  std::to_string(o.points.size()) + ".");
    // Without equal counts the loops below would run past the end of the obstacle's lists or leave
    // some joints at their rebuilt values.
    if (constraints.size() != o.constraints.size())
        Corrupted("constraints holds " + std::to_string(constraints.size()) + " joints, the obstacle " +
                  std::to_string(o.constraints.size()) + ".");
    if (angles.size() != o.angles.size())
        Corrupted("angles holds " + std::to_string(angles.size()) + " angles, the obstacle " +
                  std::to_string(o.angles.size()) + ".");
    for (std::size_t i = 0; i < points.size(); ++i) {
        // One NaN or infinite value would spread to the neighbours through the joints.
        if (!Finite(points[i].p) || !Finite(points[i].v))
            Corrupted("points[" + std::to_string(i) + "] is not finite.");
        // The values go into the points the rebuild made; the point objects themselves aren't
        // replaced.
        points[i].CopyTo(*o.points[i]);
    }
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        // Written as !(x > 0) because that is also true for NaN, which x <= 0 would let through.
        if (!(constraints[i].distance > 0) || !std::isfinite(constraints[i].distance))
            Corrupted("constraints[" + std::to_string(i) + "] has a length of " +
                      std::to_string(constraints[i].distance) + ".");
        constraints[i].CopyTo(*o.constraints[i]);
    }
    o.angles = angles;
    // Must follow the copied points. Draw tests this box against the camera, so a box from the
    // rebuilt grid could hide an obstacle that had moved.
    o.realtimeAABB = o.ComputeAABB();
}

namespace {

const Reflection::Registration<Obstacle::Data> dataRegistration;
const Reflection::Registration<Obstacle::ObstacleSystem> systemRegistration;
const Reflection::Registration<Obstacle::ObstacleSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::ObstacleArguments> creator(
    [](Engine::GameSystem* game, const Scene::ObstacleArguments& a) {
        if (!game)
            throw Engine::EngineException("An obstacle needs a running game.");
        auto obstacle = Engine::MakeOwned<Obstacle>();
        // The world is made before Initialize, which takes it by reference, and the obstacle keeps
        // it alive.
        obstacle->ownedWorld = std::make_unique<GameObstacleWorld>(*game);
        // The custom config is cloned, so two obstacles made from the same arguments don't share
        // one. Without a custom config Initialize gets null.
        obstacle->Initialize(*obstacle->ownedWorld, a.position, a.width, a.height, a.strength,
                             a.customConfig ? a.customConfig->Clone() : nullptr, a.initDynamic);
        return Engine::Owned<Engine::GameObject>(std::move(obstacle));
    });

} // namespace

void RegisterObstacleSavedTypes()
{
    Saves::SavedTypes::Add("Obstacle::ObstacleSystem", Reflection::TypeOf<Obstacle::ObstacleSystem::Data>());
    Saves::SavedTypes::Add("Obstacle", Reflection::TypeOf<Obstacle::Data>());
}

namespace {
// Runs the function above through a static object, so no other code here has to call it.
const Saves::SaveRegistration saveRecords(&RegisterObstacleSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
