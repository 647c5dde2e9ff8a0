/*
 * Saves and restores a nest through its Data record. Most members are bound by name, and the
 * heart's growth is copied by hand because the nest holds it behind a pointer. Loading checks the
 * record first, then binds in two passes around the nest's own initialisation, which needs a world
 * to work in. The file also registers the reflected types, including the names of the echolocation
 * responses.
 */
#include "gameplay/objects/hive/HivePlace.h"

#include "engine/errors/EngineException.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/hive/GameHivePlaceWorld.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "saves/BindData.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectCreationArguments.h"

#include "VorluneModule.h"

#include <string>

namespace Zividuz::Gameplay::Objects {

// The names are repeated in Data::Describe, where the record's members are bound; a renamed member
// has to change in both lists.
void HivePlace::Describe(Reflection::TypeBuilder<HivePlace>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HivePlace", vorluneModule).Base<BaseObjects::Checkpoint>();
    type.Field("chamber", &HivePlace::chamber);
    type.Field("unlockedGoalID", &HivePlace::unlockedGoalID);
    type.Field("targetLevelGoals", &HivePlace::targetLevelGoals);
    type.Field("isEntry", &HivePlace::isEntry);
    type.Field("isOverworldGoal", &HivePlace::isOverworldGoal);
    type.Field("isOverworldEntry", &HivePlace::isOverworldEntry);
    type.Field("position", &HivePlace::position);
    type.Field("activationState", &HivePlace::activationState);
    type.Field("squeezingMonster", &HivePlace::squeezingMonster);
    type.Field("seed", &HivePlace::seed);
    type.Field("switchNode", &HivePlace::switchNode);
}

void HivePlace::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HivePlace+Data", vorluneModule).Base<Saves::DataModel<>>();
    // Members added through this helper are carried by SaveData and LoadBoundData.
    Saves::BoundMembers<Data> bound(type);
    bound.Field("chamber", &Data::chamber);
    bound.Field("id", &Data::id);
    bound.Field("entrancePreference", &Data::entrancePreference);
    bound.Field("unlockedGoalID", &Data::unlockedGoalID);
    bound.Field("targetLevelGoals", &Data::targetLevelGoals);
    bound.Field("nextLevel", &Data::nextLevel);
    bound.Field("isEntry", &Data::isEntry);
    bound.Field("isOverworldGoal", &Data::isOverworldGoal);
    bound.Field("isOverworldEntry", &Data::isOverworldEntry);
    bound.Field("position", &Data::position);
    bound.Field("activationState", &Data::activationState);
    bound.Field("squeezingMonster", &Data::squeezingMonster);
    bound.Field("seed", &Data::seed);
    bound.Field("switchNode", &Data::switchNode);
    // Described on the type and not through the binder, so OnSave and OnLoad copy it explicitly.
    type.Field("heartGrowth", &Data::heartGrowth);
}

void HivePlace::Data::OnSave(Saves::DataInstances& instances, HivePlace& place)
{
    SaveData(&instances, &place);
    // A nest without a growth sweep leaves the record's own value as it is.
    if (place.heartGrowth)
        heartGrowth.CopyFrom(*place.heartGrowth);
}

// The order matters: the checks come before anything is written to the place, and the
// initialisation sits between the two binding passes.
void HivePlace::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, HivePlace& place)
{
    // The level is opened by name when the creature leaves through the nest.
    if (!Scene::IsConfinedLevelName(nextLevel))
        throw Engine::EngineException("Corrupted save: the hive place " + std::to_string(id) + " has \"Level\" \"" +
                                      nextLevel + "\": a level name may not be rooted or hold \"..\".");
    // Compared as unsigned, so a negative number turns into a huge one and is refused by the same
    // test: -1 becomes 4294967295.
    if (static_cast<uint32_t>(activationState) > static_cast<uint32_t>(State::SQUEEZING_OVERWORLD))
        throw Engine::EngineException("Corrupted save: the hive place " + std::to_string(id) + " has the state " +
                                      std::to_string(static_cast<uint32_t>(activationState)) + ".");
    LoadBoundData(&instances, &place, Saves::DataBindMode::PRE_INIT);
    // A world registered with the instances is preferred. Otherwise the place builds one over the
    // running game and owns it, since it is handed on as a plain reference.
    IHivePlaceWorld* hiveWorld = instances.Service<IHivePlaceWorld>();
    if (!hiveWorld) {
        if (!game)
            throw Engine::EngineException("The hive place " + std::to_string(id) + " needs a game world to load.");
        place.ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        hiveWorld = place.ownedWorld.get();
    }
    place.InitializeForLoad(*hiveWorld);
    LoadBoundData(&instances, &place, Saves::DataBindMode::POST_INIT);
    // Goes in after the initialisation, because place.heartGrowth is dereferenced here and must
    // exist by then.
    heartGrowth.CopyTo(*place.heartGrowth);
    // Runs last, on a place whose members are all restored.
    place.OnChamberDeactivate();
}

void DescribeType(Reflection::TypeBuilder<EcholocationResponse>& type)
{
    type.Name("Zividuz.Gameplay.Objects.EcholocationResponse", vorluneModule);
    type.Enumerator("NONE", EcholocationResponse::NONE);
    type.Enumerator("HIVE_PLACE", EcholocationResponse::HIVE_PLACE);
    type.Enumerator("CORRUPTED_HIVE_PLACE", EcholocationResponse::CORRUPTED_HIVE_PLACE);
    type.Enumerator("CORPSE", EcholocationResponse::CORPSE);
}

namespace {
// Namespace-scope objects, so their constructors run during program start-up without an explicit
// call.
const Reflection::Registration<HivePlace> registration;
const Reflection::Registration<HivePlace::Data> dataRegistration;
}

} // namespace Zividuz::Gameplay::Objects
