// The sentry drone's save records.
#include "gameplay/objects/machines/SentryDrone.h"

#include "engine/errors/EngineException.h"
#include "engine/input/Controller.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/SentryDroneWorld.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"

#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

// Both the name under which the record is registered and the prefix of the error texts below.
// Changing it changes the registered type name as well as the messages.
constexpr const char* record = "Zividuz.Gameplay.Objects.SentryDrone+Data";

// Moves one component out of the loaded instances and into the drone's own pointer. A ref that
// yields no object is reported as a corrupted record under the given property name, so `property`
// should match the field name used in Describe.
template <class T>
std::unique_ptr<T> TakeComponent(Saves::DataInstances& instances, Saves::Ref ref, const char* property)
{
    const std::string where = std::string(record) + "." + property;
    Reflection::Value owned = instances.TakeOwnership(ref.i, where);
    if (!owned)
        MechanismRecords::Corrupted(record, property, "names no " + std::string(property));
    // The cast is checked while `owned` still holds the object. Only then is it released, so that
    // exactly one owner, the returned pointer, is left to delete it.
    auto* component = static_cast<T*>(Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<T>(), where));
    owned.Release();
    return std::unique_ptr<T>(component);
}

// Rejects infinities as well as NaN; one bad coordinate is enough.
bool Finite(Framework::Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

} // namespace

// Ties each record field to its saved name. OnSave and OnLoad must cover the same set, so a new
// field needs a line in all three places.
void SentryDrone::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(record, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("aiController", &Data::aiController);
    type.Field("propel", &Data::propel);
    type.Field("panicSpinDirection", &Data::panicSpinDirection);
    type.Field("startPoint", &Data::startPoint);
    type.Field("isBootingUp", &Data::isBootingUp);
    type.Field("isActivated", &Data::isActivated);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("collided", &Data::collided);
    type.Field("isAlarmed", &Data::isAlarmed);
    type.Field("isOff", &Data::isOff);
    type.Field("hasBeenAlarmed", &Data::hasBeenAlarmed);
    type.Field("health", &Data::health);
    type.Field("bulletHealth", &Data::bulletHealth);
    type.Field("shield", &Data::shield);
    type.Field("drop", &Data::drop);
    type.Field("noAmmo", &Data::noAmmo);
    type.Field("damageCooldown", &Data::damageCooldown);
    type.Field("holdCooldown", &Data::holdCooldown);
    type.Field("bootingUpTimer", &Data::bootingUpTimer);
    type.Field("bodyPoint", &Data::bodyPoint);
    type.Field("weightBodyPoint", &Data::weightBodyPoint);
}

// The stand-in's mind has no record of its own: a restored drone gets a new one.
void SentryDrone::Data::OnSave(Saves::DataInstances& instances, SentryDrone& drone)
{
    aiController = Saves::Ref{};
    propel = drone.propel;
    panicSpinDirection = drone.panicSpinDirection;
    startPoint = drone.startPoint;
    isBootingUp = drone.isBootingUp;
    isActivated = drone.isActivated;
    isDestroyed = drone.isDestroyed;
    collided = drone.collided;
    isAlarmed = drone.isAlarmed;
    isOff = drone.isOff;
    hasBeenAlarmed = drone.hasBeenAlarmed;
    health = drone.health;
    bulletHealth = drone.bulletHealth;
    shield = instances.SaveRef(drone.shield.get());
    drop = instances.SaveRef(drone.drop);
    noAmmo = drone.noAmmo;
    // The timers and points are objects behind pointers on the drone, so their contents are copied
    // into the record instead of the pointers. OnLoad does the reverse with CopyTo.
    damageCooldown.CopyFrom(*drone.damageCooldown);
    holdCooldown.CopyFrom(*drone.holdCooldown);
    bootingUpTimer.CopyFrom(*drone.bootingUpTimer);
    bodyPoint.CopyFrom(*drone.bodyPoint);
    weightBodyPoint.CopyFrom(*drone.weightBodyPoint);
}

void SentryDrone::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, SentryDrone& drone)
{
    // Positions and velocities are tested before anything is written to the drone, because one NaN
    // would spread through the physics step by step.
    if (!Finite(startPoint) || !Finite(bodyPoint.p) || !Finite(weightBodyPoint.p) || !Finite(bodyPoint.v) ||
        !Finite(weightBodyPoint.v))
        MechanismRecords::Corrupted(record, "bodyPoint", "not finite");
    if (!Finite(propel) || !Finite(panicSpinDirection))
        MechanismRecords::Corrupted(record, "propel", "not finite");
    // A world provided by the restore is preferred. Otherwise the drone builds two worlds over the
    // game and owns them both: the machines' world must come first, since the drone's world keeps
    // only a pointer to it.
    SentryDroneWorld* w = instances.Service<SentryDroneWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(record) + ": no level to restore into.");
        drone.ownedMachineWorld = MakeGameMachineWorld(*game);
        drone.ownedWorld = MakeGameSentryDroneWorld(*game, *drone.ownedMachineWorld);
        w = drone.ownedWorld.get();
    }
    drone.propel = propel;
    drone.panicSpinDirection = panicSpinDirection;
    drone.startPoint = startPoint;
    drone.isBootingUp = isBootingUp;
    drone.isActivated = isActivated;
    drone.isDestroyed = isDestroyed;
    drone.collided = collided;
    drone.isAlarmed = isAlarmed;
    drone.isOff = isOff;
    drone.hasBeenAlarmed = hasBeenAlarmed;
    drone.health = health;
    drone.bulletHealth = bulletHealth;
    drone.noAmmo = noAmmo;
    {
        // The drone's world stands in for the shield and drop services just while those two
        // components are taken out. The earlier services are remembered here and put back
        // afterwards, so that other objects in the same restore still find their own.
        Components::IShieldWorld* shields = instances.Service<Components::IShieldWorld>();
        Components::IItemDropWorld* drops = instances.Service<Components::IItemDropWorld>();
        instances.Provide<Components::IShieldWorld>(w);
        instances.Provide<Components::IItemDropWorld>(w);
        drone.shield = TakeComponent<Shield>(instances, shield, "shield");
        drone.ownedDrop.reset();
        // A drone may have no drop: an invalid index leaves ownedDrop empty and `drone.drop` null.
        // The shield has no such test, so it is required.
        if (drop.i != Saves::Ref::invalidIndex)
            drone.ownedDrop = TakeComponent<ItemDrop>(instances, drop, "drop");
        instances.Provide<Components::IShieldWorld>(shields);
        instances.Provide<Components::IItemDropWorld>(drops);
    }
    // `drop` and `aiController` are plain pointers into what the drone owns, so they must be set
    // again whenever the owning pointers change.
    drone.drop = drone.ownedDrop.get();
    drone.ownedController = MakeStandInDroneController(drone);
    drone.aiController = drone.ownedController.get();
    // Needs the start point, shield, drop and controller set above. The copies that follow
    // dereference the points and timers, so they can't move ahead of this call.
    drone.InitializeForLoad(*w);
    // The points were built at the start point: the saved ones go over them.
    bodyPoint.CopyTo(*drone.bodyPoint);
    weightBodyPoint.CopyTo(*drone.weightBodyPoint);
    damageCooldown.CopyTo(*drone.damageCooldown);
    holdCooldown.CopyTo(*drone.holdCooldown);
    bootingUpTimer.CopyTo(*drone.bootingUpTimer);
    // The antenna isn't in the record. It is placed from the body, and only after the body has its
    // saved position; earlier it would land at the start point.
    drone.antenna->SetPosition(drone.bodyPoint->Position());
}

void SentryDroneSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SentryDroneSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Constructing these file-scope objects does the registering, so nothing refers to them by name.
const Reflection::Registration<SentryDrone::Data> dataRegistration;
const Reflection::Registration<SentryDroneSystem::Data> systemDataRegistration;

} // namespace

} // namespace Zividuz::Gameplay::Objects
