/*
 * Steps, draws, saves and restores the verlet chains of a chamber, and builds a chain from a map's
 * arguments. A map chain gets its own GameVerletWorld, is initialized from the map's settings and
 * then has its ends fixed; after that the system drives it through its list of raw pointers.
 * Saving splits in two: the system's record holds references to its chains, while a chain's record
 * holds its inputs and its simulated state. Restoring rebuilds the chain from those inputs first
 * and lays the saved state over it afterwards, so the record must match the rebuilt chain in size.
 */
#include "gameplay/objects/verlets/VerletObjectSystem.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/objects/Owned.h"
#include "gameplay/objects/verlets/GameVerletWorld.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "physics/joints/FuzzyAngleJoint.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* chainRecord = "Zividuz.Gameplay.Objects.VerletObject+Data";

// Builds the message from the record's name, a dot and the given text, so callers start the text
// with the field at fault, as in "points holds 12 points, the chain 10."
[[noreturn]] void Corrupted(const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + chainRecord + "." + what);
}

// The settings of a map's rope: the defaults with what the layer read.
VerletObjectSettings FromMap(const Scene::VerletObjectSettings& map)
{
    // Copying the defaults first means that a setting not assigned below keeps its default instead
    // of being left unset.
    VerletObjectSettings settings = VerletObjectSettings::defaultSettings;
    settings.customLength = map.customLength;
    settings.segmentLength = map.segmentLength;
    settings.hardness = map.hardness;
    settings.seed = map.seed;
    settings.leafProbability = map.leafProbability;
    settings.spring = map.spring;
    settings.massMultiplier = map.massMultiplier;
    // Any map mode other than PLANT becomes ROPE, so a map chain has one of the two modes that
    // OnLoad accepts when the chain is restored.
    settings.mode = map.mode == Scene::VerletMode::PLANT ? VerletMode::PLANT : VerletMode::ROPE;
    settings.isWeightEquallyDistributed = map.isWeightEquallyDistributed;
    settings.isCatenary = map.isCatenary;
    settings.sprite = map.sprite;
    settings.leafSprite = map.leafSprite;
    settings.buoyancyMultiplier = map.buoyancyMultiplier;
    settings.windMultiplier = map.windMultiplier;
    return settings;
}

} // namespace

Scene::ObjectSystem* VerletObject::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new VerletObjectSystem(subtype);
}

void VerletObject::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(chainRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("begin", &Data::begin);
    type.Field("end", &Data::end);
    type.Field("fixA", &Data::fixA);
    type.Field("fixB", &Data::fixB);
    type.Field("settings", &Data::settings);
    type.Field("isFixedA", &Data::isFixedA);
    type.Field("isFixedB", &Data::isFixedB);
    type.Field("limitDisplayedLength", &Data::limitDisplayedLength);
    type.Field("collisionFlags", &Data::collisionFlags);
    type.Field("collideWith", &Data::collideWith);
    type.Field("colors", &Data::colors);
    type.Field("points", &Data::points);
    type.Field("burnLife", &Data::burnLife);
    type.Field("burnProgress", &Data::burnProgress);
    type.Field("isBroken", &Data::isBroken);
}

// Copies the chain's inputs as well as its current state, because OnLoad needs the inputs to
// rebuild the points and joints before it can put the state back.
void VerletObject::Data::OnSave(Saves::DataInstances&, VerletObject& chain)
{
    begin = chain.begin;
    end = chain.end;
    fixA = chain.fixA;
    fixB = chain.fixB;
    settings = chain.settings;
    isFixedA = chain.isFixedA;
    isFixedB = chain.isFixedB;
    limitDisplayedLength = chain.limitDisplayedLength;
    collisionFlags = static_cast<uint64_t>(chain.CollisionFlags());
    collideWith = static_cast<uint64_t>(chain.CollideWith());
    colors = chain.colors;
    // Clearing before the resize drops what an earlier save left in the record, so CopyFrom writes
    // into newly made points.
    points.clear();
    points.resize(chain.points.size());
    for (std::size_t i = 0; i < chain.points.size(); ++i)
        points[i].CopyFrom(*chain.points[i]);
    burnLife = chain.burnLife;
    burnProgress = chain.burnProgress;
    // Holds one entry per FuzzyAngleJoint from angleJointsStart on, in joint order; other joints
    // there add nothing. With angleJointsStart 9 and 12 joints, of which joint 10 is another type,
    // the list has two entries, for joints 9 and 11. OnLoad walks the joints the same way, so both
    // loops must change together.
    isBroken.clear();
    for (std::size_t i = static_cast<std::size_t>(chain.angleJointsStart); i < chain.joints.size(); ++i)
        if (const auto* joint = dynamic_cast<const Physics::FuzzyAngleJoint*>(chain.joints[i].get()))
            isBroken.push_back(joint->isBroken);
}

// Works in a fixed order: check the mode, find a world, copy the inputs, rebuild, compare sizes,
// then restore the state. Failures throw and can leave the chain partly filled, so a chain whose
// restore threw must not be used.
void VerletObject::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, VerletObject& chain)
{
    // The mode comes from the record and could hold any number, so it is checked before the
    // rebuild uses it.
    if (settings.mode != VerletMode::ROPE && settings.mode != VerletMode::PLANT)
        Corrupted("settings.mode is " + std::to_string(static_cast<int32_t>(settings.mode)) + ".");
    // A world offered as a service of the restore is used first and stays owned by others.
    // Otherwise the chain gets its own, kept in ownedWorld so that it lives on after this method
    // returns.
    IVerletWorld* world = instances.Service<IVerletWorld>();
    if (!world) {
        auto* system = dynamic_cast<Engine::GameSystem*>(game);
        if (!system)
            throw Engine::EngineException(std::string(chainRecord) + ": no level to restore into.");
        chain.ownedWorld = std::make_unique<GameVerletWorld>(*system);
        world = chain.ownedWorld.get();
    }
    chain.begin = begin;
    chain.end = end;
    chain.fixA = fixA;
    chain.fixB = fixB;
    chain.settings = settings;
    chain.isFixedA = isFixedA;
    chain.isFixedB = isFixedB;
    chain.limitDisplayedLength = limitDisplayedLength;
    // Set before the rebuild, just as the map creator sets it before Initialize, so both ways of
    // making a chain work under the same limit.
    chain.pointLimit = VerletObject::maxReadPoints;
    try {
        chain.InitializeForLoad(*world);
    } catch (const Scene::ObjectArgumentsException& e) {
        // The rejected arguments came from the record, so the failure is reported as a corrupted
        // save and keeps the original reason.
        Corrupted(std::string("settings: ") + e.what());
    }
    // The rebuild repeats the chain from its inputs; a record of another chain is refused.
    const std::size_t n = chain.points.size();
    // The copy loop below indexes both lists up to n. A record with 8 points for a chain rebuilt
    // with 10 would be read past its end at index 8.
    if (points.size() != n)
        Corrupted("points holds " + std::to_string(points.size()) + " points, the chain " + std::to_string(n) + ".");
    if (colors.size() != chain.colors.size())
        Corrupted("colors holds " + std::to_string(colors.size()) + " colours, not " +
                  std::to_string(chain.colors.size()) + ".");
    if (burnLife.size() != chain.burnLife.size())
        Corrupted("burnLife holds " + std::to_string(burnLife.size()) + " entries, not " +
                  std::to_string(chain.burnLife.size()) + ".");
    if (burnProgress.size() != chain.burnProgress.size())
        Corrupted("burnProgress holds " + std::to_string(burnProgress.size()) + " entries, not " +
                  std::to_string(chain.burnProgress.size()) + ".");
    // The masks are applied after the rebuild so that the saved values replace whatever the
    // rebuild set.
    chain.SetCollisionFlags(static_cast<Physics::CollisionMask>(collisionFlags));
    chain.SetCollideWith(static_cast<Physics::CollisionMask>(collideWith));
    chain.colors = colors;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& point = points[i];
        // Tested before the copy, because a NaN or an infinity in a single point would spread
        // through the joints to its neighbours in the simulation.
        if (!std::isfinite(point.p.X) || !std::isfinite(point.p.Y) || !std::isfinite(point.v.X) ||
            !std::isfinite(point.v.Y) || !std::isfinite(point.m))
            Corrupted("points[" + std::to_string(i) + "] is not finite.");
        point.CopyTo(*chain.points[i]);
    }
    chain.burnLife = burnLife;
    chain.burnProgress = burnProgress;
    // The angle joints are gathered first so that their count can be compared with the record
    // before any joint is changed.
    std::vector<Physics::FuzzyAngleJoint*> bends;
    for (std::size_t i = static_cast<std::size_t>(chain.angleJointsStart); i < chain.joints.size(); ++i)
        if (auto* joint = dynamic_cast<Physics::FuzzyAngleJoint*>(chain.joints[i].get()))
            bends.push_back(joint);
    if (isBroken.size() != bends.size())
        Corrupted("isBroken holds " + std::to_string(isBroken.size()) + " entries, not " + std::to_string(bends.size()) +
                  ".");
    for (std::size_t i = 0; i < bends.size(); ++i)
        bends[i]->isBroken = isBroken[i];
    // The record has no field for isBurning, so it is worked out from burnProgress: 0, 0, 3 gives
    // true, while a list that is empty or has no positive entry gives false.
    chain.isBurning = false;
    for (const int32_t progress : chain.burnProgress)
        chain.isBurning = chain.isBurning || progress > 0;
}

// The two layers set here go with the two passes this class overrides, Update and DrawBackground1.
VerletObjectSystem::VerletObjectSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<VerletObject>(Scene::ObjectTypeOrder::VERLET, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void VerletObjectSystem::OnChamberActivate()
{
    for (VerletObject* chain : entities)
        chain->OnChamberActivate();
}

void VerletObjectSystem::OnChamberDeactivate()
{
    for (VerletObject* chain : entities)
        chain->OnChamberDeactivate();
}

// The list holds plain pointers that are used without a null check, here and in the other passes,
// so an entry must point to a live chain for as long as it is listed.
void VerletObjectSystem::Update()
{
    for (VerletObject* chain : entities)
        chain->Update();
}

void VerletObjectSystem::DrawBackground1(BatchManager& batches)
{
    // Leaves before BeginLayer, so a system without chains opens no layer. Past this point
    // BeginLayer and EndLayer must stay paired.
    if (entities.empty())
        return;
    // The pass has the fast sprite batch open.
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    for (VerletObject* chain : entities)
        chain->Draw(batches, chain->Sprite());
    batches.EndLayer();
}

void VerletObjectSystem::Describe(Reflection::TypeBuilder<VerletObjectSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletObjectSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void VerletObjectSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletObjectSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void VerletObjectSystem::Data::OnSave(Saves::DataInstances& instances, VerletObjectSystem& system)
{
    // Only references are written here; the contents of a chain go into its own
    // VerletObject::Data.
    entities = instances.SaveRefs(system.entities);
}

void VerletObjectSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, VerletObjectSystem& system)
{
    system.entities =
        instances.LoadRefs<VerletObject>(entities, "Zividuz.Gameplay.Objects.VerletObjectSystem+Data.entities", "chain");
}

namespace {

// These constants are built during static initialization, so the types are registered without a
// call from elsewhere, unlike RegisterVerletSavedTypes below.
const Reflection::Registration<VerletObject::Data> chainDataRegistration;
const Reflection::Registration<VerletObjectSystem> systemRegistration;
const Reflection::Registration<VerletObjectSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::VerletArguments> creator(
    [](Engine::GameSystem* game, const Scene::VerletArguments& a) {
        if (!game)
            throw Engine::EngineException("A verlet chain needs a running game.");
        auto chain = Engine::MakeOwned<VerletObject>();
        // The world must exist before Initialize, which takes it by reference, and the chain owns
        // it so that the two share one lifetime.
        chain->ownedWorld = std::make_unique<GameVerletWorld>(*game);
        chain->pointLimit = VerletObject::maxReadPoints;
        chain->Initialize(*chain->ownedWorld, a.begin, a.end, FromMap(a.settings));
        // The ends are fixed after Initialize because the points they act on are made there; an
        // end that isn't fixed ignores its fixA or fixB argument.
        if (a.isFixedA)
            chain->FixA(a.fixA);
        if (a.isFixedB)
            chain->FixB(a.fixB);
        chain->limitDisplayedLength = a.limitDisplayedLength;
        // IsBurnable is asked only once Initialize has given the chain its settings; the answer
        // picks which of the map's two flag sets applies.
        chain->SetCollisionFlags(chain->IsBurnable() ? a.burnableFlags : a.flags);
        chain->SetCollideWith(a.collideWith);
        return Engine::Owned<Engine::GameObject>(std::move(chain));
    });

} // namespace

void RegisterVerletSavedTypes()
{
    Saves::SavedTypes::Add("VerletObjectSystem", Reflection::TypeOf<VerletObjectSystem::Data>());
    Saves::SavedTypes::Add("VerletObject", Reflection::TypeOf<VerletObject::Data>());
}

} // namespace Zividuz::Gameplay::Objects
