/*
 * Converts a level, its chambers and its level-wide object systems to save records and back, and
 * describes their fields by name to the reflection layer. Each OnSave lets the bound fields copy
 * themselves, then fills by hand what needs a reference, a packed form or a filter; OnLoad undoes
 * this in a fixed order. The save mode steers both: the full mode carries map, pictures and every
 * system, while the other mode carries only progress for a level that is kept. A level loads its
 * plain fields, is initialised, links its chambers to itself, then restores chambers, managers,
 * water and hive places before any post-load hook runs.
 */
#include "scene/LevelData.h"

#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/math/FloatRect.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"
#include "scene/ILevelWorld.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/look/LookGenerator.h"
#include "scene/TileLayerCodec.h"

#include "GraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zividuz::Engine {

// It stands in FloatRect's own namespace so that an unqualified call taking the builder can find
// it: argument-dependent lookup also searches the namespaces of template arguments.
void DescribeType(Reflection::TypeBuilder<FloatRect>& type)
{
    type.Name("Zividuz.Engine.FloatRect", vorluneModule);
    type.Field("position", &FloatRect::position);
    type.Field("size", &FloatRect::size);
}

} // namespace Zividuz::Engine

namespace Zividuz::Scene {

using Saves::BindData;
using Saves::DataInstances;
using Saves::Ref;
using Saves::RefList;

namespace {

// Comparisons with this value split the two kinds of save below; whatever does not equal it is
// handled as a kept level, which gets only its progress back.
constexpr auto saveAll = LevelObjectSaveMode::SAVE_ALL;

// Used for bad content found while loading; bad live state found while saving throws
// EngineException directly. Because it never returns, callers can use a pointer right after the
// check without an else branch.
[[noreturn]] void Corrupted(const std::string& what) { throw Engine::EngineException("Corrupted save: " + what); }

// The references of the container's systems whose type a kept level remembers.
RefList ProgressSystems(DataInstances& instances, const ObjectSystemContainer& container)
{
    RefList refs;
    // Empty slots are skipped as well as systems of other kinds, so positions in the list don't
    // match positions in the container: from a progress system, an empty slot and a non-progress
    // system comes a list of one reference.
    for (const auto& system : container.AllSystems())
        if (system && ObjectTypeOrderTools::IsSavedAsProgress(system->mainOrder))
            refs.push_back(instances.SaveRef(system.get()));
    return refs;
}

// The systems the references name, each taken over from the table; none where one is needed
// is a corrupted save.
std::vector<Engine::Owned<ObjectSystem>> LoadSystems(DataInstances& instances, const RefList& refs,
                                                     const std::string& where)
{
    std::vector<Engine::Owned<ObjectSystem>> systems;
    // The reserve also matters for ownership: emplace_back below does not have to reallocate
    // between Release and the construction of the new owner.
    systems.reserve(refs.size());
    for (const Ref ref : refs) {
        Reflection::Value object = instances.TakeOwnership(ref.i, where);
        if (!object)
            Corrupted(where + " names no system at " + std::to_string(ref.i) + ".");
        // The type is checked while the value still holds the object. Release comes only after the
        // check has passed, so a wrong type throws before the raw pointer is on its own.
        auto* system = static_cast<ObjectSystem*>(DataInstances::CheckedCast(object, Reflection::TypeOf<ObjectSystem>(), where));
        object.Release();
        systems.emplace_back(system);
    }
    return systems;
}

// The chamber's masks are allocated from its box: an edited box must not ask for more than a
// map could (a quarter of a gigapixel per mask) nor be reversed or not a number.
void CheckBox(const Engine::AABB& box, const std::string& where)
{
    constexpr float limit = 16'777'216.0f;
    // Tested first because every comparison with a NaN is false: without this, a box with a NaN
    // edge would pass all the tests below.
    const bool finite = std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
    // The area is taken in double with 32 added to each side, and the comparison is strict. A box
    // from 0 to 16352 on both axes gives 16384 * 16384 = 268435456 and still passes; one unit
    // wider on both axes gives 16385 * 16385 and is refused. An empty box, with equal edges,
    // passes as 32 * 32.
    if (!finite || box.minX > box.maxX || box.minY > box.maxY || std::fabs(box.minX) > limit || std::fabs(box.minY) > limit ||
        std::fabs(box.maxX) > limit || std::fabs(box.maxY) > limit ||
        static_cast<double>(box.maxX - box.minX + 32) * static_cast<double>(box.maxY - box.minY + 32) > 268'435'456.0)
        Corrupted(where + " has an impossible box.");
}

// Called after the systems are restored and before AssignAllSystems, so that step works on a
// container without empty slots.
void CheckSystems(const ObjectSystemContainer& container, const std::string& where)
{
    for (const auto& system : container.AllSystems())
        if (!system)
            Corrupted(where + " holds a missing system.");
}

// Writes one reference per layer in the same order, so a layer listed twice yields two entries. An
// empty layer is not refused here, but LoadShared refuses a reference that leads to none.
RefList SaveShared(DataInstances& instances, const std::vector<std::shared_ptr<ParallaxLayer>>& layers)
{
    RefList refs;
    refs.reserve(layers.size());
    for (const auto& layer : layers)
        refs.push_back(instances.SaveRef(layer.get()));
    return refs;
}

// Each layer comes back as a shared pointer, so the chamber becomes one of its owners instead of
// taking it over alone as LoadSystems does with systems. A list with one unresolved reference is
// refused as a whole, not shortened.
std::vector<std::shared_ptr<ParallaxLayer>> LoadShared(DataInstances& instances, const RefList& refs,
                                                       const std::string& where)
{
    std::vector<std::shared_ptr<ParallaxLayer>> layers;
    layers.reserve(refs.size());
    for (const Ref ref : refs) {
        std::shared_ptr<ParallaxLayer> layer = instances.LoadShared<ParallaxLayer>(ref.i, where);
        if (!layer)
            Corrupted(where + " names no picture at " + std::to_string(ref.i) + ".");
        layers.push_back(std::move(layer));
    }
    return layers;
}

// Packs each tile layer on its own, so the number and order of layers is that of the outer list.
// Decode is the counterpart.
std::vector<std::vector<uint8_t>> Encode(const Level::TileData2D& layers)
{
    std::vector<std::vector<uint8_t>> encoded;
    encoded.reserve(layers.size());
    for (const auto& layer : layers)
        encoded.push_back(TileLayerCodec::PreCompress(layer));
    return encoded;
}

// All layers of one map side must have the same tile count, worked out once from the saved size
// and handed to the codec with each layer. The size must therefore be the one saved beside these
// buffers: background with background, foreground with foreground.
Level::TileData2D Decode(const std::vector<std::vector<uint8_t>>& layers, const Framework::Rectangle& size)
{
    const std::size_t expected = TileLayerCodec::ExpectedTiles(size);
    Level::TileData2D decoded;
    decoded.reserve(layers.size());
    for (const auto& layer : layers)
        decoded.push_back(TileLayerCodec::PostDecompress(layer, expected));
    return decoded;
}

// Does the same as Decode for layers stored as 32-bit integers. Level::Data::OnLoad picks it when
// varLength is false.
Level::TileData2D DecodeOld(const std::vector<std::vector<int32_t>>& layers, const Framework::Rectangle& size)
{
    const std::size_t expected = TileLayerCodec::ExpectedTiles(size);
    Level::TileData2D decoded;
    decoded.reserve(layers.size());
    for (const auto& layer : layers)
        decoded.push_back(TileLayerCodec::PostDecompressOld(layer, expected));
    return decoded;
}

// A checkpoint is a seam that gameplay objects implement beside GameObject.
Ref SaveCheckpoint(DataInstances& instances, LevelCheckpoint* checkpoint)
{
    // Having no active checkpoint is a normal state and is saved as the invalid reference, not
    // treated as an error.
    if (checkpoint == nullptr)
        return Ref::INVALID();
    // LevelCheckpoint and GameObject are separate bases of the same object, so only a dynamic_cast
    // can cross from one to the other. The two pointers may differ in address, and the reference
    // has to be made from the game object.
    auto* object = dynamic_cast<Engine::GameObject*>(checkpoint);
    if (object == nullptr)
        throw Engine::EngineException("Level+Data.lastActivatedCheckpoint: the checkpoint is no game object.");
    return instances.SaveRef(object);
}

// Returns a borrowed pointer, since the object is looked up without taking ownership. An empty
// value means that no checkpoint was active and gives null, whereas an object of the wrong class
// is corruption.
LevelCheckpoint* LoadCheckpoint(DataInstances& instances, Ref ref)
{
    const std::string where = "Zividuz.Scene.Level+Data.lastActivatedCheckpoint";
    Reflection::Value object = instances.LoadLowLevel(ref.i);
    if (!object)
        return nullptr;
    auto* gameObject =
        static_cast<Engine::GameObject*>(DataInstances::CheckedCast(object, Reflection::TypeOf<Engine::GameObject>(), where));
    // The checked cast proves only that this is a game object; whether its class also implements
    // the checkpoint seam needs this second, runtime test.
    auto* checkpoint = dynamic_cast<LevelCheckpoint*>(gameObject);
    if (checkpoint == nullptr)
        Corrupted(where + " expects a checkpoint but found " + std::string(object.GetType()->FullName()) + ".");
    return checkpoint;
}

// Level objects that the level reaches through a seam beside GameObject (hive places, water):
// saved by their objects' references.
template <class Seam>
RefList SaveSeams(DataInstances& instances, const std::vector<Seam*>& seams, const std::string& where)
{
    RefList refs;
    refs.reserve(seams.size());
    for (Seam* seam : seams) {
        // A null entry fails this cast too, so it stops the save with an exception instead of
        // being dropped or written as an invalid reference.
        auto* object = dynamic_cast<Engine::GameObject*>(seam);
        if (object == nullptr)
            throw Engine::EngineException(where + ": an entry is no game object.");
        refs.push_back(instances.SaveRef(object));
    }
    return refs;
}

// The restored object as a game object that implements the seam; none, or another class, is a
// corrupted save.
template <class Seam>
std::pair<Engine::GameObject*, Seam*> AsSeam(const Reflection::Value& object, Ref ref, const std::string& where,
                                             const std::string& what)
{
    // Unlike a checkpoint, an entry in these lists may not be absent, so an empty value is refused
    // before its type is read.
    if (!object)
        Corrupted(where + " names no " + what + " at " + std::to_string(ref.i) + ".");
    auto* gameObject = static_cast<Engine::GameObject*>(
        DataInstances::CheckedCast(object, Reflection::TypeOf<Engine::GameObject>(), where));
    auto* seam = dynamic_cast<Seam*>(gameObject);
    if (seam == nullptr)
        Corrupted(where + " expects a " + what + " but found " + std::string(object.GetType()->FullName()) + ".");
    // Both pointers are returned because they may hold different addresses: an owner needs the
    // game object, while the level's lists need the seam.
    return {gameObject, seam};
}

// Borrowed hive places: their systems own them.
std::vector<LevelHivePlace*> LoadHivePlaces(DataInstances& instances, const RefList& refs, const std::string& where)
{
    std::vector<LevelHivePlace*> places;
    places.reserve(refs.size());
    for (const Ref ref : refs) {
        places.push_back(AsSeam<LevelHivePlace>(instances.LoadLowLevel(ref.i), ref, where, "hive place").second);
    }
    return places;
}

// These namespace-scope objects do their work by being constructed during static initialisation;
// no code below refers to them.
const Reflection::Registration<Level> levelRegistration;
const Reflection::Registration<Chamber> chamberRegistration;
const Reflection::Registration<GlobalObjectSystems> globalRegistration;

} // namespace

// ---- descriptions ------------------------------------------------------------------------

void DescribeType(Reflection::TypeBuilder<ChamberDecal>& type)
{
    // The only description here that carries the cloneable mark.
    type.Name("Zividuz.Scene.ChamberDecal", vorluneModule).Mark(Saves::CloneableOf<ChamberDecal>());
    type.Field("sprite", &ChamberDecal::sprite);
    type.Field("color", &ChamberDecal::color);
    type.Field("a", &ChamberDecal::a);
    type.Field("b", &ChamberDecal::b);
    type.Field("c", &ChamberDecal::c);
    type.Field("d", &ChamberDecal::d);
    type.Field("aabb", &ChamberDecal::aabb);
}

void DescribeType(Reflection::TypeBuilder<EternalFog>& type)
{
    type.Name("Zividuz.Scene.EternalFog", vorluneModule);
    type.Field("pivotPosition", &EternalFog::pivotPosition);
    type.Field("rectangle", &EternalFog::rectangle);
    type.Field("color", &EternalFog::color);
    type.Field("rotationAngle", &EternalFog::rotationAngle);
    type.Field("rotation", &EternalFog::rotation);
}

void DescribeType(Reflection::TypeBuilder<StaticLightSeed>& type)
{
    type.Name("Zividuz.Scene.StaticLightSeed", vorluneModule);
    type.Field("position", &StaticLightSeed::position);
    type.Field("radius", &StaticLightSeed::radius);
    type.Field("bleeding", &StaticLightSeed::bleeding);
    type.Field("color", &StaticLightSeed::color);
    type.Field("isCastingShadows", &StaticLightSeed::isCastingShadows);
    type.Field("intensity", &StaticLightSeed::intensity);
    type.Field("initialVertices", &StaticLightSeed::initialVertices);
}

// Has no fields of its own, but the type must be known: LoadSystems checks each restored object
// against it.
void ObjectSystem::Describe(Reflection::TypeBuilder<ObjectSystem>& type)
{
    type.Name("Zividuz.Scene.ObjectSystem", vorluneModule);
}

void ObjectSystemContainer::Describe(Reflection::TypeBuilder<ObjectSystemContainer>& type)
{
    type.Name("Zividuz.Scene.ObjectSystemContainer", vorluneModule);
    // Described once on the base. Chamber and GlobalObjectSystems inherit it through Base, and the
    // bound allSystems of both their records refers to this field.
    type.Field("allSystems", &ObjectSystemContainer::allSystems);
}

void GlobalObjectSystems::Describe(Reflection::TypeBuilder<GlobalObjectSystems>& type)
{
    type.Name("Zividuz.Scene.GlobalObjectSystems", vorluneModule).Base<ObjectSystemContainer>();
}

// Lists what the record can bind by name. The area name, the parallax layers and the hive
// checkpoints are absent because Chamber::Data carries them by hand in OnSave and OnLoad; a new
// field must be handled in one of these two ways or it is not saved.
void Chamber::Describe(Reflection::TypeBuilder<Chamber>& type)
{
    type.Name("Zividuz.Scene.Chamber", vorluneModule).Base<ObjectSystemContainer>();
    type.Field("backgroundMusic", &Chamber::backgroundMusic);
    type.Field("actionMusic", &Chamber::actionMusic);
    type.Field("id", &Chamber::id);
    type.Field("foregroundConfig", &Chamber::foregroundConfig);
    type.Field("backgroundConfig", &Chamber::backgroundConfig);
    type.Field("aabb", &Chamber::aabb);
    type.Field("copyMusicFromPrevious", &Chamber::copyMusicFromPrevious);
    type.Field("skyColor", &Chamber::skyColor);
    type.Field("ambientColor", &Chamber::ambientColor);
    type.Field("overrideSkyColor", &Chamber::overrideSkyColor);
    type.Field("overrideAmbientColor", &Chamber::overrideAmbientColor);
    type.Field("wind", &Chamber::wind);
    type.Field("margin", &Chamber::margin);
    type.Field("isAreaDisplayed", &Chamber::isAreaDisplayed);
    type.Field("areaParameter", &Chamber::areaParameter);
    type.Field("decals", &Chamber::decals);
    type.Field("ambientSounds", &Chamber::ambientSounds);
    type.Field("staticLights", &Chamber::staticLights);
    type.Field("eternalFogs", &Chamber::eternalFogs);
}

// The names here are the targets of the bound fields in Level::Data, so a name changed on one side
// has to be changed on the other. Markers, tile layers, water, hive places and managers are
// missing on purpose of that scheme: Level::Data moves them by hand.
void Level::Describe(Reflection::TypeBuilder<Level>& type)
{
    type.Name("Zividuz.Scene.Level", vorluneModule);
    type.Field("tileSetPath", &Level::tileSetPath);
    type.Field("width", &Level::width);
    type.Field("height", &Level::height);
    type.Field("backgroundSize", &Level::backgroundSize);
    type.Field("foregroundSize", &Level::foregroundSize);
    type.Field("generalBackgroundGeneratorConfig", &Level::generalBackgroundGeneratorConfig);
    type.Field("generalForegroundGeneratorConfig", &Level::generalForegroundGeneratorConfig);
    type.Field("name", &Level::name);
    type.Field("firstGID", &Level::firstGID);
    type.Field("activatedCheckpoints", &Level::activatedCheckpoints);
    type.Field("CheckpointsToBeActivated", &Level::CheckpointsToBeActivated);
    type.Field("IsBeaten", &Level::IsBeaten);
    type.Field("chambers", &Level::chambers);
    type.Field("subChambers", &Level::subChambers);
    type.Field("globalObjectSystems", &Level::globalObjectSystems);
    type.Field("IsCompleted", &Level::IsCompleted);
    type.Field("NextLevel", &Level::NextLevel);
}

void Level::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.Level+Data", vorluneModule).Base<Saves::DataModel<>>();
    // Bound fields given this setting belong to the full save only. Those bound without it, such
    // as activatedCheckpoints and IsBeaten, are progress and also apply to a kept level.
    const BindData all = BindData().SaveMode(saveAll);
    Saves::BoundMembers<Data> bound(type);
    bound.Field("tileSetPath", &Data::tileSetPath, all);
    bound.Field("width", &Data::width, all);
    bound.Field("height", &Data::height, all);
    bound.Field("backgroundSize", &Data::backgroundSize, all);
    bound.Field("foregroundSize", &Data::foregroundSize, all);
    bound.Field("generalBackgroundGeneratorConfig", &Data::generalBackgroundGeneratorConfig, all);
    bound.Field("generalForegroundGeneratorConfig", &Data::generalForegroundGeneratorConfig, all);
    bound.Field("name", &Data::name, all);
    bound.Field("firstGID", &Data::firstGID, all);
    // Fields added through type instead of bound are part of the record but have no automatic
    // counterpart in the level; OnSave and OnLoad must each deal with them.
    type.Field("namedMarkers", &Data::namedMarkers);
    type.Field("namedPolygons", &Data::namedPolygons);
    type.Field("rawBackgroundData", &Data::rawBackgroundData);
    type.Field("rawForegroundData", &Data::rawForegroundData);
    type.Field("varLength", &Data::varLength);
    type.Field("bgBuf", &Data::bgBuf);
    type.Field("fgBuf", &Data::fgBuf);
    type.Field("areaName", &Data::areaName);
    bound.Field("activatedCheckpoints", &Data::activatedCheckpoints);
    // The record's name starts with a small letter and the level's with a capital, so the target
    // has to be spelled out for the two to meet.
    bound.Field("checkpointsToBeActivated", &Data::checkpointsToBeActivated, BindData().Target("CheckpointsToBeActivated"));
    bound.Field("IsBeaten", &Data::IsBeaten);
    // Held back to the second binding pass, because chambers need an initialised level and a link
    // to it before they are restored.
    bound.Field("chambers", &Data::chambers, BindData().PostInit());
    bound.Field("subChambers", &Data::subChambers, BindData().PostInit());
    type.Field("water", &Data::water);
    type.Field("players", &Data::players);
    type.Field("humans", &Data::humans);
    type.Field("cocoons", &Data::cocoons);
    type.Field("allHivePlaces", &Data::allHivePlaces);
    bound.Field("globalObjectSystems", &Data::globalObjectSystems, BindData().PostInit());
    // Applied after InitializeForLoad, so the saved value has the last word over anything set
    // there.
    bound.Field("IsCompleted", &Data::IsCompleted, BindData().PostInit().SaveMode(saveAll));
    bound.Field("NextLevel", &Data::NextLevel, BindData().PostInit().SaveMode(saveAll));
    type.Field("lastActivatedCheckpoint", &Data::lastActivatedCheckpoint);
}

// No field here asks for the second pass. That lets Chamber::Data::OnLoad inspect the box after
// the first pass and before the chamber is initialised.
void Chamber::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.Chamber+Data", vorluneModule).Base<Saves::DataModel<>>();
    const BindData all = BindData().SaveMode(saveAll);
    Saves::BoundMembers<Data> bound(type);
    bound.Field("backgroundMusic", &Data::backgroundMusic);
    bound.Field("actionMusic", &Data::actionMusic);
    bound.Field("id", &Data::id);
    bound.Field("foregroundConfig", &Data::foregroundConfig);
    bound.Field("backgroundConfig", &Data::backgroundConfig);
    bound.Field("aabb", &Data::aabb);
    bound.Field("copyMusicFromPrevious", &Data::copyMusicFromPrevious);
    bound.Field("skyColor", &Data::skyColor);
    bound.Field("ambientColor", &Data::ambientColor);
    bound.Field("overrideSkyColor", &Data::overrideSkyColor);
    bound.Field("overrideAmbientColor", &Data::overrideAmbientColor);
    bound.Field("wind", &Data::wind);
    bound.Field("margin", &Data::margin);
    bound.Field("isAreaDisplayed", &Data::isAreaDisplayed);
    bound.Field("areaParameter", &Data::areaParameter);
    bound.Field("decals", &Data::decals, all);
    bound.Field("ambientSounds", &Data::ambientSounds, all);
    type.Field("backgroundParallax", &Data::backgroundParallax);
    type.Field("foregroundParallax", &Data::foregroundParallax);
    bound.Field("staticLights", &Data::staticLights, all);
    bound.Field("allSystems", &Data::allSystems, all);
    type.Field("hiveCheckpoints", &Data::hiveCheckpoints);
    bound.Field("eternalFogs", &Data::eternalFogs, all);
    type.Field("areaName", &Data::areaName);
}

void GlobalObjectSystems::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.GlobalObjectSystems+Data", vorluneModule).Base<Saves::DataModel<>>();
    // Bound for the full save only; in the other mode OnSave and OnLoad fill and read the list
    // themselves.
    Saves::BoundMembers<Data>(type).Field("allSystems", &Data::allSystems, BindData().PostInit().SaveMode(saveAll));
}

// ---- the level -----------------------------------------------------------------------------

void Level::Data::OnSave(DataInstances& instances, Level& level)
{
    SaveData(&instances, &level);
    namedMarkers = {level.namedMarkers.begin(), level.namedMarkers.end()};
    namedPolygons = {level.namedPolygons.begin(), level.namedPolygons.end()};
    // The integer layers are always written empty: a full save stores its tiles in bgBuf and fgBuf
    // and marks that with varLength.
    rawBackgroundData.clear();
    rawForegroundData.clear();
    if (instances.saveMode == saveAll) {
        // The level has no area name of its own (its chambers carry theirs).
        areaName.clear();
        bgBuf = Encode(level.rawBackgroundData);
        fgBuf = Encode(level.rawForegroundData);
        varLength = true;
    } else {
        // A kept level still has its tiles in memory, so none are written. varLength being false
        // does no harm then, as OnLoad decodes tiles in the full mode only.
        bgBuf.clear();
        fgBuf.clear();
        varLength = false;
    }
    lastActivatedCheckpoint = SaveCheckpoint(instances, level.lastActivatedCheckpoint);
    // Gives a manager a record only in the full mode and only if it exists; otherwise the index is
    // invalid and OnLoad skips it. The && binds tighter than the conditional, so both conditions
    // guard the SaveTo call.
    const auto saved = [&](LevelManager* manager) {
        return Ref{instances.saveMode == saveAll && manager ? manager->SaveTo(instances) : Ref::invalidIndex};
    };
    players = saved(level.players.get());
    cocoons = saved(level.cocoons.get());
    // Written without regard to the mode, unlike players and cocoons, and restored the same way in
    // OnLoad.
    humans = Ref{level.humans ? level.humans->SaveTo(instances) : Ref::invalidIndex};
    water = SaveSeams(instances, level.water, "Zividuz.Scene.Level+Data.water");
    allHivePlaces = SaveSeams(instances, level.allHivePlaces, "Zividuz.Scene.Level+Data.allHivePlaces");
}

void Level::Data::InitializeTargetForLoad(Saves::World* world, void* target)
{
    // A null world also ends in the exception, because a dynamic_cast of null gives null.
    auto* levelWorld = dynamic_cast<ILevelWorld*>(world);
    if (levelWorld == nullptr)
        throw Engine::EngineException("Zividuz.Scene.Level+Data: the level needs a level world to load.");
    // The pointer must have been a Level pointer before it became void, as in OnLoad: a cast back
    // from void makes no check and no address adjustment.
    static_cast<Level*>(target)->InitializeForLoad(*levelWorld);
}

void Level::Data::OnLoad(DataInstances& instances, Saves::World* world, Level& level)
{
    const std::string where = "Zividuz.Scene.Level+Data";
    level.namedMarkers = {namedMarkers.begin(), namedMarkers.end()};
    level.namedPolygons = {namedPolygons.begin(), namedPolygons.end()};
    const bool all = instances.saveMode == saveAll;
    if (all) {
        // The sizes read here are the record's own fields, which is why the tiles can be decoded
        // before anything is bound to the level.
        level.rawBackgroundData = varLength ? Decode(bgBuf, backgroundSize) : DecodeOld(rawBackgroundData, backgroundSize);
        level.rawForegroundData = varLength ? Decode(fgBuf, foregroundSize) : DecodeOld(rawForegroundData, foregroundSize);
    }
    // The first pass puts sizes, paths and generator settings in place, so InitializeForLoad runs
    // on a level that already has them.
    LoadBoundData(&instances, &level, Saves::DataBindMode::PRE_INIT);
    // Only a full load initialises the level; a kept one is already set up and just receives its
    // progress.
    if (all)
        InitializeTargetForLoad(world, &level);
    // A chamber's own restore reaches its level's buckets.
    for (const Ref ref : chambers)
        if (Chamber* chamber = instances.Peek<Chamber>(ref.i))
            chamber->SetParentLevel(level);
    // Must follow the links made above. Restoring a chamber without a parent level falls back on
    // the world's level and throws if there is none.
    LoadBoundData(&instances, &level, Saves::DataBindMode::POST_INIT);
    // The checks down to globalObjectSystems make the later code valid, which dereferences all of
    // these without testing them again.
    for (std::size_t i = 0; i < level.chambers.size(); ++i)
        if (!level.chambers[i])
            Corrupted(where + ".chambers holds no chamber at position " + std::to_string(i) + ".");
    for (const auto& config : level.subChambers)
        if (!config)
            Corrupted(where + ".subChambers holds a missing generator area.");
    if (!level.globalObjectSystems)
        Corrupted(where + ".globalObjectSystems is missing.");

    // A checkpoint that the level already has at this point is kept; the saved one only fills a
    // gap.
    if (level.lastActivatedCheckpoint == nullptr)
        level.lastActivatedCheckpoint = LoadCheckpoint(instances, lastActivatedCheckpoint);
    // The players first: the cocoons are restored with their player manager.
    const auto restore = [&](LevelManager::Kind kind, Ref ref, Engine::Owned<LevelManager>& into) {
        auto* levelWorld = dynamic_cast<ILevelWorld*>(world);
        // A missing manager is not an error. In a full load the world is known to be a level
        // world, since InitializeTargetForLoad would have thrown, so that half of the test matters
        // for the humans of a kept level.
        if (ref.i == Ref::invalidIndex || levelWorld == nullptr)
            return;
        // If nothing is restored, the manager already in place stays.
        if (Engine::Owned<LevelManager> restored = levelWorld->RestoreManager(kind, instances, ref.i, level))
            into = std::move(restored);
    };
    if (all) {
        restore(LevelManager::Kind::PLAYERS, players, level.players);
        restore(LevelManager::Kind::COCOONS, cocoons, level.cocoons);
    }
    restore(LevelManager::Kind::HUMANS, humans, level.humans);

    // Water is owned by the level itself, unlike hive places, so it is taken over from the table.
    // The seam check comes before Release, so a wrong object is refused while the value still
    // holds it. Then layerObjects becomes the owner and level.water only borrows the same object.
    for (const Ref ref : water) {
        Reflection::Value owned = instances.TakeOwnership(ref.i, where + ".water");
        const auto [object, restoredWater] = AsSeam<LevelWater>(owned, ref, where + ".water", "water");
        owned.Release();
        level.layerObjects.emplace_back(object);
        level.water.push_back(restoredWater);
    }
    // Comes after the chambers and global systems are restored, because those systems own the
    // places borrowed here.
    level.allHivePlaces = LoadHivePlaces(instances, allHivePlaces, where + ".allHivePlaces");

    // The hooks start only now, when chambers, managers, water and hive places are all in place.
    level.globalObjectSystems->PostLevelLoad();
    // The hook goes to no more chambers than the record lists: with 3 references and 5 chambers in
    // the level, the first 3 get it. The minimum also keeps the index inside both lists.
    const std::size_t listed = std::min(chambers.size(), level.chambers.size());
    for (std::size_t i = 0; i < listed; ++i)
        level.chambers[i]->PostLevelLoad();
    // A kept level's own load calls them once the objects of its file exist.
    if (all)
        for (LevelHivePlace* place : level.allHivePlaces)
            place->OnLevelLoad();
    // Covers every chamber, not just the listed ones, and relies on the generator areas having
    // been checked for gaps above.
    for (const auto& chamber : level.chambers)
        chamber->CreateGenerators(level.subChambers);
}

// ---- chambers and the level-wide systems ---------------------------------------------------

void Chamber::Data::OnSave(DataInstances& instances, Chamber& chamber)
{
    const bool all = instances.saveMode == saveAll;
    // The binding of allSystems applies to the full mode only, so in the other mode the list is
    // filled here with just the progress systems.
    if (!all)
        allSystems = ProgressSystems(instances, chamber);
    areaName = chamber.areaName;
    SaveData(&instances, &chamber);
    // Saved in both modes, whereas the parallax layers below belong to the full save.
    hiveCheckpoints = SaveSeams(instances, chamber.hiveCheckpoints, "Zividuz.Scene.Chamber+Data.hiveCheckpoints");
    if (all) {
        backgroundParallax = SaveShared(instances, chamber.backgroundParallax);
        foregroundParallax = SaveShared(instances, chamber.foregroundParallax);
    }
}

void Chamber::Data::OnLoad(DataInstances& instances, Saves::World* world, Chamber& chamber)
{
    const std::string where = "Zividuz.Scene.Chamber+Data";
    const bool all = instances.saveMode == saveAll;
    chamber.areaName = areaName;
    // Level::Data::OnLoad normally has set the parent already; the world's level is the fallback
    // for a chamber restored by another route.
    if (chamber.parentLevel == nullptr && world != nullptr)
        chamber.parentLevel = world->Level();
    // The message uses the record's id, because chamber.id has not been bound yet.
    if (chamber.parentLevel == nullptr)
        Corrupted(where + ": chamber " + std::to_string(id) + " is restored outside a level.");
    // Replaces the chamber's whole list. It has to happen before CheckSystems and
    // AssignAllSystems, which work on the new one.
    if (!all)
        chamber.AllSystems() = LoadSystems(instances, allSystems, where + ".allSystems");
    LoadBoundData(&instances, &chamber, Saves::DataBindMode::PRE_INIT);
    // Has to stay between these two calls: the first pass has just copied the box, and
    // initialising the chamber allocates masks from it.
    CheckBox(chamber.aabb, where + ": chamber " + std::to_string(chamber.id));
    InitializeTargetForLoad(world, &chamber);
    LoadBoundData(&instances, &chamber, Saves::DataBindMode::POST_INIT);
    CheckSystems(chamber, where + ".allSystems");
    chamber.AssignAllSystems();
    // Follows the systems because they own the hive places that are borrowed here.
    chamber.hiveCheckpoints = LoadHivePlaces(instances, hiveCheckpoints, where + ".hiveCheckpoints");
    // The rest concerns pictures, fogs and decals, which a kept chamber still has.
    if (!all)
        return;
    chamber.backgroundParallax = LoadShared(instances, backgroundParallax, where + ".backgroundParallax");
    chamber.foregroundParallax = LoadShared(instances, foregroundParallax, where + ".foregroundParallax");
    // Every fog is added before Build runs at the end, so that it works on the complete set.
    for (const EternalFog& fog : chamber.eternalFogs)
        chamber.eternalFogsRenderer->Add(fog);
    for (ChamberDecal& decal : chamber.decals)
        decal.LoadSprite(world);
    // Without a world or a graphics device the fogs remain added but are not built, and the load
    // still succeeds.
    if (Framework::GraphicsDevice* device = world ? world->Engine().Device() : nullptr)
        chamber.eternalFogsRenderer->Build(*device);
}

void GlobalObjectSystems::Data::OnSave(DataInstances& instances, GlobalObjectSystems& systems)
{
    // Same split as for a chamber: the filtered list is made by hand here, the full one comes from
    // the binding in SaveData.
    if (instances.saveMode != saveAll)
        allSystems = ProgressSystems(instances, systems);
    SaveData(&instances, &systems);
}

void GlobalObjectSystems::Data::OnLoad(DataInstances& instances, Saves::World* world, GlobalObjectSystems& systems)
{
    const std::string where = "Zividuz.Scene.GlobalObjectSystems+Data";
    if (instances.saveMode != saveAll)
        systems.AllSystems() = LoadSystems(instances, allSystems, where + ".allSystems");
    // Nothing has to be checked between binding and initialisation here, so one LoadData call
    // replaces the separate passes that a chamber needs for its box.
    LoadData(&instances, world, &systems);
    // Guards AssignAllSystems against empty slots in either mode, whichever way the list was
    // filled.
    CheckSystems(systems, where + ".allSystems");
    systems.AssignAllSystems();
}

} // namespace Zividuz::Scene
