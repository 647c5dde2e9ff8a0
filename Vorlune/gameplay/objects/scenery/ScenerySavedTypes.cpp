// The scenery's save records: pools and bolts come back from the save as level progress; rain
// and fog are written with the level but read from its file again.
#include "gameplay/objects/scenery/ScenerySavedTypes.h"

#include "engine/errors/EngineException.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "gameplay/objects/scenery/Fog.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "gameplay/objects/scenery/LightningBolt.h"
#include "gameplay/objects/scenery/RainSplashes.h"
#include "gameplay/objects/scenery/Water.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "scene/Chamber.h"
#include "scene/LevelData.h"
#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

// Each name serves both as the described type name and as the record name in load errors, so the
// two cannot drift apart.
constexpr const char* waterRecord = "Zividuz.Gameplay.Objects.Water+Data";
constexpr const char* boltRecord = "Zividuz.Gameplay.Objects.LightningBolt+Data";
constexpr const char* rainRecord = "Zividuz.Gameplay.Objects.RainSplashes+Data";
constexpr const char* fogRecord = "Zividuz.Gameplay.Objects.Fog+Data";

// Finds the world a loaded object will work with. A world offered as a service wins and leaves the
// owned pointer alone; otherwise one is made from the game and stored in the object, so the
// returned reference stays valid as long as the object keeps it. With neither, it throws and names
// the record.
ISceneryWorld& RestoringWorld(Saves::DataInstances& instances, Saves::World* game,
                              std::unique_ptr<ISceneryWorld>& owned, const char* record)
{
    if (ISceneryWorld* provided = instances.Service<ISceneryWorld>())
        return *provided;
    if (!game)
        throw Engine::EngineException(std::string(record) + ": no level to restore into.");
    owned = MakeGameSceneryWorld(*game);
    return *owned;
}

} // namespace

// ---------------------------------------------------------------- the pool

void Water::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    // Field names are given as text, apart from the members, so renaming a member does not change
    // the name it is described by.
    type.Name(waterRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("oldLevel", &Data::oldLevel);
    type.Field("initWidth", &Data::initWidth);
    type.Field("initHeight", &Data::initHeight);
    type.Field("initPosition", &Data::initPosition);
    type.Field("levelChange", &Data::levelChange);
    type.Field("levelChangeSpeed", &Data::levelChangeSpeed);
    type.Field("windMultiplier", &Data::windMultiplier);
    type.Field("isHotSpring", &Data::isHotSpring);
    type.Field("state", &Data::state);
    type.Field("point", &Data::point);
    type.Field("level", &Data::level);
}

// Plain values are copied, the state node goes in as a reference, and point and level are copied
// by content. Those two are dereferenced without a test, so the pool must be set up before it is
// saved.
void Water::Data::OnSave(Saves::DataInstances& instances, Water& water)
{
    oldLevel = water.oldLevel;
    initWidth = water.initWidth;
    initHeight = water.initHeight;
    initPosition = water.initPosition;
    levelChange = water.levelChange;
    levelChangeSpeed = water.levelChangeSpeed;
    windMultiplier = water.windMultiplier;
    isHotSpring = water.isHotSpring;
    state = instances.SaveRef(water.state);
    point.CopyFrom(*water.point);
    level.CopyFrom(*water.level);
}

void Water::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Water& water)
{
    // The checks come before the first assignment, so a record refused here leaves the pool as it
    // was. The three parts of level share one name in the error.
    for (const auto& [name, v] : {std::pair{"oldLevel", oldLevel}, std::pair{"initWidth", initWidth},
                                  std::pair{"initHeight", initHeight}, std::pair{"levelChange", levelChange},
                                  std::pair{"levelChangeSpeed", levelChangeSpeed},
                                  std::pair{"windMultiplier", windMultiplier}, std::pair{"level", level.current},
                                  std::pair{"level", level.target}, std::pair{"level", level.sweepSpeed}})
        MechanismRecords::CheckFinite(waterRecord, name, v);
    water.oldLevel = oldLevel;
    water.initWidth = initWidth;
    water.initHeight = initHeight;
    water.initPosition = initPosition;
    water.levelChange = levelChange;
    water.levelChangeSpeed = levelChangeSpeed;
    water.windMultiplier = windMultiplier;
    water.isHotSpring = isHotSpring;
    water.state = instances.Load<Logic::Nodes::State>(state);
    // The pool cannot do without its state node, so a reference that yields nothing counts as a
    // corrupted record. The test comes before InitializeForLoad is given the pool.
    if (!water.state)
        MechanismRecords::Corrupted(waterRecord, "state", "no state node");
    water.InitializeForLoad(RestoringWorld(instances, game, water.ownedWorld, waterRecord));
    // Copied after InitializeForLoad so that the saved level has the last word over anything set
    // up there. The size is updated last, when the level is in place.
    level.CopyTo(*water.level);
    water.UpdateWaterSize();
}

// ---------------------------------------------------------------- the bolt

void LightningBolt::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    // A new setting has to be added in three places: here, in OnSave and in OnLoad.
    type.Name(boltRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("chamber", &Data::chamber);
    type.Field("positionA", &Data::positionA);
    type.Field("positionB", &Data::positionB);
    type.Field("chargingSpeedA", &Data::chargingSpeedA);
    type.Field("chargingSpeedB", &Data::chargingSpeedB);
    type.Field("singleDischargeA", &Data::singleDischargeA);
    type.Field("singleDischargeB", &Data::singleDischargeB);
    type.Field("lightColor", &Data::lightColor);
    type.Field("isBackground", &Data::isBackground);
}

// Copies the settings that Initialize takes, apart from the world, which is found anew on loading.
void LightningBolt::Data::OnSave(Saves::DataInstances& instances, LightningBolt& bolt)
{
    // The chamber is an object of its own, so the record holds a reference to it and not its
    // content.
    chamber = instances.SaveRef(bolt.chamber);
    positionA = bolt.positionA;
    positionB = bolt.positionB;
    chargingSpeedA = bolt.chargingSpeedA;
    chargingSpeedB = bolt.chargingSpeedB;
    singleDischargeA = bolt.singleDischargeA;
    singleDischargeB = bolt.singleDischargeB;
    lightColor = bolt.lightColor;
    isBackground = bolt.isBackground;
}

void LightningBolt::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, LightningBolt& bolt)
{
    // All eight floats are checked before the bolt is touched. A NaN or an infinity would
    // otherwise spread into every position or charge computed from it.
    for (const float v : {positionA.X, positionA.Y, positionB.X, positionB.Y, chargingSpeedA, chargingSpeedB,
                          singleDischargeA, singleDischargeB})
        MechanismRecords::CheckFinite(boltRecord, "positionA", v);
    // Unlike the pool's state node, an empty result is not reported as corruption here.
    bolt.chamber = instances.Load<Scene::Chamber>(chamber);
    bolt.positionA = positionA;
    bolt.positionB = positionB;
    bolt.chargingSpeedA = chargingSpeedA;
    bolt.chargingSpeedB = chargingSpeedB;
    bolt.singleDischargeA = singleDischargeA;
    bolt.singleDischargeB = singleDischargeB;
    bolt.lightColor = lightColor;
    bolt.isBackground = isBackground;
    // Comes last because the bolt is prepared from the fields set above.
    bolt.InitializeForLoad(RestoringWorld(instances, game, bolt.ownedWorld, boltRecord));
}

void LightningBoltSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LightningBoltSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    // The fields come from the shared ObjectSystemData base; this record adds none of its own.
    DescribeFields(type);
}

// ---------------------------------------------------------------- rain and fog

void RainSplashes::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(rainRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("points", &Data::points);
}

// The points are already in world coordinates, so the area's position need not be saved beside
// them.
void RainSplashes::Data::OnSave(Saves::DataInstances&, RainSplashes& area) { points = area.points; }

void RainSplashes::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, RainSplashes& area)
{
    // Each coordinate is checked before the area's polygon is replaced. The points decide the
    // bounding box and, through it, which wall buckets are searched, so one infinite value would
    // stretch the search across the level.
    for (const Vector2 p : points)
        for (const float v : {p.X, p.Y})
            MechanismRecords::CheckFinite(rainRecord, "points", v);
    area.points = points;
    // Rebuilds the box, the wall faces, the threshold and the seed, which is why the record does
    // without them. The points must be in place first.
    area.InitializeForLoad(RestoringWorld(instances, game, area.ownedWorld, rainRecord));
}

void RainSplashesSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RainSplashesSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

void Fog::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(fogRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("rect", &Data::rect);
    type.Field("color", &Data::color);
    // The two speeds are stored as separate numbers, X and Y, and put back together as points in
    // OnLoad.
    type.Field("speedX", &Data::speedX);
    type.Field("speedY", &Data::speedY);
    type.Field("speedDirectionX", &Data::speedDirectionX);
    type.Field("speedDirectionY", &Data::speedDirectionY);
    type.Field("direction", &Data::direction);
    type.Field("offset", &Data::offset);
    type.Field("type", &Data::type);
}

void Fog::Data::OnSave(Saves::DataInstances&, Fog& fog)
{
    rect = fog.rect;
    color = fog.color;
    speedX = fog.speed.X;
    speedY = fog.speed.Y;
    speedDirectionX = fog.speedDirection.X;
    speedDirectionY = fog.speedDirection.Y;
    direction = fog.direction;
    offset = fog.offset;
    // Stored as a plain number so that OnLoad can check its range before it becomes a FogType
    // again.
    type = static_cast<int32_t>(fog.type);
}

void Fog::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Fog& fog)
{
    // Accepts 0 up to the value of SNOW. A fog type added after SNOW needs this limit moved, or
    // its saves would be refused. The check comes first, so a refused record leaves the fog
    // unchanged.
    if (type < 0 || type > static_cast<int32_t>(FogType::SNOW))
        MechanismRecords::Corrupted(fogRecord, "type", std::to_string(type));
    fog.rect = rect;
    fog.color = color;
    fog.speed = Framework::Point(speedX, speedY);
    fog.speedDirection = Framework::Point(speedDirectionX, speedDirectionY);
    fog.direction = direction;
    fog.offset = offset;
    fog.type = static_cast<FogType>(type);
    // Called once all fields are set, as with the other records, and given a provided world or one
    // the fog owns.
    fog.InitializeForLoad(RestoringWorld(instances, game, fog.ownedWorld, fogRecord));
}

void FogSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.FogSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects are built during static initialisation and register the record types with
// reflection. The short save names are added separately, by the function below.
const Reflection::Registration<Water::Data> waterData;
const Reflection::Registration<LightningBolt::Data> boltData;
const Reflection::Registration<LightningBoltSystem::Data> boltSystemData;
const Reflection::Registration<RainSplashes::Data> rainData;
const Reflection::Registration<RainSplashesSystem::Data> rainSystemData;
const Reflection::Registration<Fog::Data> fogData;
const Reflection::Registration<FogSystem::Data> fogSystemData;

} // namespace

// Ties a short name to each record's reflected type. It has to be called explicitly, unlike the
// registrations above, and a new scenery record needs an entry in both places.
void RegisterScenerySavedTypes()
{
    Saves::SavedTypes::Add("Water", Reflection::TypeOf<Water::Data>());
    Saves::SavedTypes::Add("LightningBolt", Reflection::TypeOf<LightningBolt::Data>());
    Saves::SavedTypes::Add("LightningBoltSystem", Reflection::TypeOf<LightningBoltSystem::Data>());
    Saves::SavedTypes::Add("RainSplashes", Reflection::TypeOf<RainSplashes::Data>());
    Saves::SavedTypes::Add("RainSplashesSystem", Reflection::TypeOf<RainSplashesSystem::Data>());
    Saves::SavedTypes::Add("Fog", Reflection::TypeOf<Fog::Data>());
    Saves::SavedTypes::Add("FogSystem", Reflection::TypeOf<FogSystem::Data>());
}

} // namespace Zividuz::Gameplay::Objects
