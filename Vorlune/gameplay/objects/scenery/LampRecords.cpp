// The lamps' registry entries, save records and the LAMP and VERLET_LAMP_STRIP creators.
#include "gameplay/objects/scenery/Lamp.h"
#include "gameplay/objects/scenery/VerletLampStrip.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/joints/DistanceJoint.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

// Each name is used by the matching Describe and by the error texts, so a failed load reports the
// type under its reflected name.
constexpr const char* lampRecord = "Zividuz.Gameplay.Objects.Lamp+Data";
constexpr const char* lampSystemRecord = "Zividuz.Gameplay.Objects.LampSystem+Data";
constexpr const char* stripRecord = "Zividuz.Gameplay.Objects.VerletLampStrip+Data";
constexpr const char* stripSystemRecord = "Zividuz.Gameplay.Objects.VerletLampStripSystem+Data";

// Joins the record's name and the text with a dot, so the text should start with the field at
// fault: "state names no circuit node." becomes "Corrupted save:
// Zividuz.Gameplay.Objects.Lamp+Data.state names no circuit node." It never returns, which lets
// callers go on without an else branch.
[[noreturn]] void Corrupted(const char* record, const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + record + "." + what);
}

// The world a restored object is made over: the table's own, or one over the level.
ILampWorld& RestoreWorld(Saves::DataInstances& instances, Saves::World* game, std::unique_ptr<ILampWorld>& owned,
                         const char* record)
{
    // A world offered by the table wins even when a level is given. It is not stored in owned, so
    // its provider has to keep it alive as long as the restored object.
    if (ILampWorld* provided = instances.Service<ILampWorld>())
        return *provided;
    // A missing level matters just here, where a world has to be made over it.
    if (!game)
        throw Engine::EngineException(std::string(record) + ": no level to restore into.");
    // owned is the restored object's own ownedWorld, so the returned reference stays valid for as
    // long as that object keeps it.
    owned = MakeGameLampWorld(*game);
    return *owned;
}

} // namespace

void Lamp::Describe(Reflection::TypeBuilder<Lamp>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Lamp", vorluneModule).Base<Engine::GameObject>();
}

// Lists every member of Data under its own name. A new saved value needs an entry here as well as
// a line in OnSave and one in OnLoad.
void Lamp::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(lampRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("isHanging", &Data::isHanging);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("isCordCutOff", &Data::isCordCutOff);
    type.Field("position", &Data::position);
    type.Field("hookPosition", &Data::hookPosition);
    type.Field("color", &Data::color);
    type.Field("radius", &Data::radius);
    type.Field("intensity", &Data::intensity);
    type.Field("invFlickering", &Data::invFlickering);
    type.Field("bleeding", &Data::bleeding);
    type.Field("isCastingShadows", &Data::isCastingShadows);
    type.Field("spriteName", &Data::spriteName);
    type.Field("cord", &Data::cord);
    type.Field("state", &Data::state);
    type.Field("lampPoint", &Data::lampPoint);
    type.Field("cordJointDistance", &Data::cordJointDistance);
    type.Field("brokenSprite", &Data::brokenSprite);
}

// Reads straight through lampPoint, so the lamp must have been initialized before it can be saved.
void Lamp::Data::OnSave(Saves::DataInstances& instances, Lamp& l)
{
    isHanging = l.isHanging;
    isDestroyed = l.isDestroyed;
    isCordCutOff = l.isCordCutOff;
    position = l.position;
    hookPosition = l.hookPosition;
    color = l.color;
    radius = l.radius;
    intensity = l.intensity;
    invFlickering = l.invFlickering;
    bleeding = l.bleeding;
    isCastingShadows = l.isCastingShadows;
    spriteName = l.spriteName;
    // Cord and node are written as references, while the lamp's point below is copied by value,
    // because it belongs to this lamp.
    cord = instances.SaveRef(l.cord);
    state = instances.SaveRef(l.state);
    lampPoint.CopyFrom(*l.lampPoint);
    cordJointDistance = l.cordJointDistance;
    brokenSprite = l.brokenSprite;
}

// Works in a fixed order: check the numbers, copy the plain values, resolve cord and node, build
// the lamp over a world, then write the saved motion into the parts just built. Any failed check
// throws, which abandons the load of this lamp part way.
void Lamp::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Lamp& l)
{
    // Tested before anything is copied, so a NaN or an infinity never reaches the lamp's fields. A
    // NaN would also slip through ordinary range tests, since each comparison with it is false.
    for (const float v : {position.X, position.Y, hookPosition.X, hookPosition.Y, radius, intensity, invFlickering,
                          bleeding, cordJointDistance, lampPoint.p.X, lampPoint.p.Y, lampPoint.v.X, lampPoint.v.Y})
        if (!std::isfinite(v))
            Corrupted(lampRecord, "a position, a light setting, lampPoint or cordJointDistance is not finite.");
    l.isHanging = isHanging;
    l.isDestroyed = isDestroyed;
    l.isCordCutOff = isCordCutOff;
    l.position = position;
    l.hookPosition = hookPosition;
    l.color = color;
    l.radius = radius;
    l.intensity = intensity;
    l.invFlickering = invFlickering;
    l.bleeding = bleeding;
    l.isCastingShadows = isCastingShadows;
    l.spriteName = spriteName;
    l.cord = instances.Load<VerletObject>(cord);
    // The null test has to come first, as Count is asked of the chain itself. A fixed lamp may go
    // without a cord.
    if (isHanging && (!l.cord || l.cord->Count() == 0))
        Corrupted(lampRecord, "cord names no chain of a hanging lamp.");
    l.state = instances.Load<Logic::Nodes::State>(state);
    if (!l.state)
        Corrupted(lampRecord, "state names no circuit node.");
    l.cordJointDistance = cordJointDistance;
    l.brokenSprite = brokenSprite;
    // The world may be placed in the lamp's ownedWorld, so it lives on after this function ends.
    ILampWorld& world = RestoreWorld(instances, game, l.ownedWorld, lampRecord);
    l.InitializeForLoad(world);
    // Has to wait until InitializeForLoad has set the sprites, because the upper limit is their
    // count. With 5 frames, 2 to 4 pass while 1 and 5 are refused. A whole lamp's brokenSprite is
    // not looked at.
    if (isDestroyed && (brokenSprite < brokenSpriteStart || brokenSprite >= l.Sprites()->Count()))
        Corrupted(lampRecord, "brokenSprite " + std::to_string(brokenSprite) + " is no broken frame of \"" +
                                  spriteName + "\".");
    // The point exists only once InitializeForLoad has run, and writing it afterwards lets the
    // saved state replace whatever the set-up gave it. The velocity is assigned to its field
    // directly, so the saved value stands whatever the copy did.
    lampPoint.CopyTo(*l.lampPoint);
    l.lampPoint->_velocity = lampPoint.v;
    // isCordCutOff is just a flag; the chain's A end is let go here, as the last step on a
    // finished lamp. The cord was checked above for hanging lamps, so it cannot be null.
    if (isHanging && isCordCutOff)
        l.cord->LooseA();
}

void LampSystem::Describe(Reflection::TypeBuilder<LampSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LampSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void LampSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(lampSystemRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void LampSystem::Data::OnSave(Saves::DataInstances& instances, LampSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void LampSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, LampSystem& system)
{
    // Replaces the whole list, so lamps the system held before the load are no longer in it.
    system.entities = instances.LoadRefs<Lamp>(entities, std::string(lampSystemRecord) + ".entities", "lamp");
}

void VerletLampStrip::Describe(Reflection::TypeBuilder<VerletLampStrip>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletLampStrip", vorluneModule).Base<Engine::GameObject>();
}

void VerletLampStrip::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(stripRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("colors", &Data::colors);
    type.Field("verletObject", &Data::verletObject);
    type.Field("mainState", &Data::mainState);
    type.Field("state", &Data::state);
    type.Field("lamps", &Data::lamps);
    type.Field("states", &Data::states);
    type.Field("joints", &Data::joints);
}

// Bulbs, nodes and the chain are saved as references, while colours and joints are saved by value.
void VerletLampStrip::Data::OnSave(Saves::DataInstances& instances, VerletLampStrip& s)
{
    lamps = instances.SaveRefs(s.lamps);
    // The strip's fixed set of nodes is copied into a vector, the form in which the list of
    // references is handed over.
    states = instances.SaveRefs(std::vector<Logic::Nodes::State*>(s.states.begin(), s.states.end()));
    colors.assign(s.colors.begin(), s.colors.end());
    verletObject = instances.SaveRef(s.verletObject);
    mainState = instances.SaveRef(s.mainState);
    // Emptied first so that each entry is newly made, even if this record was filled before.
    joints.clear();
    joints.resize(s.joints.size());
    for (size_t k = 0; k < s.joints.size(); ++k)
        joints[k].CopyFrom(*s.joints[k]);
}

// Resolves the references and checks all sizes before it copies by index or builds anything. The
// joints come last, because the objects they are written to are made by InitializeForLoad.
void VerletLampStrip::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, VerletLampStrip& s)
{
    const std::string where = stripRecord;
    s.lamps = instances.LoadRefs<Lamp>(lamps, where + ".lamps", "lamp");
    const std::vector<Logic::Nodes::State*> nodes =
        instances.LoadRefs<Logic::Nodes::State>(states, where + ".states", "circuit node");
    s.verletObject = instances.Load<VerletObject>(verletObject);
    if (!s.verletObject)
        Corrupted(stripRecord, "verletObject names no chain.");
    // The cord's two end points carry no bulb: 8 points give 6 bulbs, 2 points give none. Without
    // the test for fewer than 2, a cord of 1 point would give -1, which turns into a huge number
    // as a size_t.
    const size_t bulbs = s.verletObject->Count() < 2 ? 0 : static_cast<size_t>(s.verletObject->Count() - 2);
    // The bulbs are tied to the cord's inner points one by one.
    if (s.lamps.size() != bulbs || nodes.size() != s.states.size() || joints.size() != bulbs ||
        colors.size() != s.colors.size())
        Corrupted(stripRecord, "lamps, states, joints or colors do not fit a cord of " +
                                   std::to_string(s.verletObject->Count()) + " points (" + std::to_string(bulbs) +
                                   ", 6, " + std::to_string(bulbs) + ", 6 expected).");
    // Indexing nodes, and colors below, is in range because the check above made both as long as
    // the strip's own arrays.
    for (size_t i = 0; i < s.states.size(); ++i)
        s.states[i] = nodes[i];
    for (size_t i = 0; i < s.colors.size(); ++i)
        s.colors[i] = colors[i];
    s.mainState = instances.Load<Logic::Nodes::State>(mainState);
    if (!s.mainState)
        Corrupted(stripRecord, "mainState names no circuit node.");
    // A lamp that is fixed or has no cord is refused before the strip is built around its bulbs.
    for (const Lamp* bulb : s.lamps)
        if (!bulb->IsHanging() || !bulb->Cord())
            Corrupted(stripRecord, "lamps names a lamp that does not hang.");
    // Comes after all the checks on references, so a world is made only for a strip whose links
    // are complete.
    ILampWorld& world = RestoreWorld(instances, game, s.ownedWorld, stripRecord);
    s.InitializeForLoad(world);
    for (size_t k = 0; k < bulbs; ++k) {
        // A distance of 0 is accepted. The test for finite values is needed beside the sign test,
        // because NaN < 0 is false and positive infinity is not negative either.
        if (!std::isfinite(joints[k].distance) || joints[k].distance < 0.0f)
            Corrupted(stripRecord, "joints[" + std::to_string(k) + "] has no usable distance.");
        joints[k].CopyTo(*s.joints[k]);
    }
}

void VerletLampStripSystem::Describe(Reflection::TypeBuilder<VerletLampStripSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletLampStripSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void VerletLampStripSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(stripSystemRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void VerletLampStripSystem::Data::OnSave(Saves::DataInstances& instances, VerletLampStripSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void VerletLampStripSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, VerletLampStripSystem& system)
{
    system.entities =
        instances.LoadRefs<VerletLampStrip>(entities, std::string(stripSystemRecord) + ".entities", "lamp strip");
}

namespace {

// These constants are not read anywhere below; they exist for what their constructors do during
// static initialization. Each registers one type, so a new object, system or record in this file
// needs its own line.
const Reflection::Registration<Lamp> registration;
const Reflection::Registration<Lamp::Data> dataRegistration;
const Reflection::Registration<LampSystem> systemRegistration;
const Reflection::Registration<LampSystem::Data> systemDataRegistration;
const Reflection::Registration<VerletLampStrip> stripRegistration;
const Reflection::Registration<VerletLampStrip::Data> stripDataRegistration;
const Reflection::Registration<VerletLampStripSystem> stripSystemRegistration;
const Reflection::Registration<VerletLampStripSystem::Data> stripSystemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::LampArguments> creator(
    [](Engine::GameSystem* game, const Scene::LampArguments& a) {
        // Checked before the pointer is dereferenced to make the world.
        if (!game)
            throw Engine::EngineException("A lamp needs a running game.");
        auto lamp = Engine::MakeOwned<Lamp>();
        // Stored in the lamp before Initialize, which gets a reference to this very object; a
        // local world would be gone once the creator returns.
        lamp->ownedWorld = MakeGameLampWorld(*game);
        lamp->Initialize(*lamp->ownedWorld, a.hookPosition, a.position, a.color, a.intensity, a.radius, a.bleeding,
                         a.isCastingShadows, a.spriteName, a.isHanging, a.initState, a.flickering);
        // Moves ownership out as a pointer to the base type, so the caller decides how long the
        // lamp lives.
        return Engine::Owned<Engine::GameObject>(std::move(lamp));
    });

const Scene::ObjectCreatorRegistration<Scene::LampStripArguments> stripCreator(
    [](Engine::GameSystem* game, const Scene::LampStripArguments& a) {
        if (!game)
            throw Engine::EngineException("A lamp strip needs a running game.");
        auto strip = Engine::MakeOwned<VerletLampStrip>();
        strip->ownedWorld = MakeGameLampWorld(*game);
        const auto& c = a.colors;
        // Exactly six colours are passed, the same number that the strip's loader expects.
        strip->Initialize(*strip->ownedWorld, a.isOn, a.begin, a.end, c[0], c[1], c[2], c[3], c[4], c[5]);
        // The ends are fixed after Initialize, which has to lay out the cord first. Each end has
        // its own flag, so a strip may be fixed at both, at one or at neither.
        if (a.isFixedA)
            strip->FixA(a.fixA);
        if (a.isFixedB)
            strip->FixB(a.fixB);
        return Engine::Owned<Engine::GameObject>(std::move(strip));
    });

} // namespace

// The short names given here are separate from the reflected names in the Describe functions, so
// renaming one does not change the other.
void RegisterLampSavedTypes()
{
    Saves::SavedTypes::Add("LampSystem", Reflection::TypeOf<LampSystem::Data>());
    Saves::SavedTypes::Add("Lamp", Reflection::TypeOf<Lamp::Data>());
    Saves::SavedTypes::Add("VerletLampStripSystem", Reflection::TypeOf<VerletLampStripSystem::Data>());
    Saves::SavedTypes::Add("VerletLampStrip", Reflection::TypeOf<VerletLampStrip::Data>());
}

namespace {
// Hands over the function's address during static initialization; the object itself is not used
// again.
const Saves::SaveRegistration saveRecords(&RegisterLampSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
