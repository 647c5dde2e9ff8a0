/*
 * Connects sequences to the save system: it supplies the world for a restore, flattens a
 * sequence's name registries into parallel lists and rebuilds them, and describes the live types
 * and their saved records to reflection. The sequence gets its world through its host, so its back
 * reference must be restored before its own restore step runs. Constants at namespace scope carry
 * the registrations, so nothing here has to be called by hand.
 */
#include "gameplay/sequences/SequenceData.h"

#include "engine/errors/EngineException.h"
#include "gameplay/sequences/GameSequenceWorld.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "saves/BindData.h"
#include "saves/SaveExceptions.h"
#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"

namespace Zividuz::Gameplay::Sequences {

using Framework::Vector2;

// Restore

ISequenceWorld& SequenceCode::WorldForLoad(Engine::GameSystem* world)
{
    // The override wins even when the host already owns a world.
    if (worldForRestore)
        return *worldForRestore;
    // The world is made on the first call and kept, so the host's and the sequence's restore steps
    // share one instance whichever comes first. A null game system matters only while no world has
    // been made.
    if (!ownWorld) {
        if (!world)
            throw Engine::EngineException("A restored sequence-code object needs a running game world.");
        ownWorld = std::make_unique<GameSequenceWorld>(*world);
    }
    return *ownWorld;
}

// WorldForLoad returns an ISequenceWorld reference, which selects the other overload, so this does
// not call itself.
void SequenceCode::InitializeForLoad(Engine::GameSystem* world) { InitializeForLoad(WorldForLoad(world)); }

void SequenceCode::Sequence::InitializeForLoad(Engine::GameSystem* world)
{
    // The world can only be reached through the owner, so a record without one is reported as a
    // corrupted save instead of following a null pointer.
    if (!seq)
        throw Saves::SaveFileCorruptedOrIOErrorException("a restored sequence has no sequence-code object");
    InitializeForLoad(seq->WorldForLoad(world));
}

// Registry lists

void SequenceRegistryLists::Save(Saves::DataInstances& instances, const SequenceCode::Sequence& sequence)
{
    // Name and value are appended in the same pass, so index i means the same entry in both lists.
    // Nothing is cleared first, so the lists must start out empty. The maps are sorted, which
    // writes the entries in name order.
    for (const auto& [name, object] : sequence.objects) {
        objectNames.push_back(name);
        objects.push_back(instances.Save(object));
    }
    for (const auto& [name, point] : sequence.markers) {
        markerNames.push_back(name);
        markers.push_back(point);
    }
    for (const auto& [name, points] : sequence.polygons) {
        polygonNames.push_back(name);
        polygons.push_back(points);
    }
}

// All checks come before the first clear, so a record with bad counts leaves the sequence's
// registries untouched. Three object names with two objects, for example, fail with: a sequence's
// object registry has 3 names for 2 entries.
void SequenceRegistryLists::Restore(Saves::DataInstances& instances, SequenceCode::Sequence& sequence) const
{
    const auto check = [](std::size_t names, std::size_t values, const char* what) {
        if (names != values)
            throw Saves::SaveFileCorruptedOrIOErrorException("a sequence's " + std::string(what) + " registry has " +
                                                             std::to_string(names) + " names for " +
                                                             std::to_string(values) + " entries");
    };
    check(objectNames.size(), objects.size(), "object");
    check(markerNames.size(), markers.size(), "marker");
    check(polygonNames.size(), polygons.size(), "polygon");
    // A polygon with exactly maxPolygonPoints points still passes. Using polygonNames[i] in the
    // message relies on the count check above.
    for (std::size_t i = 0; i < polygons.size(); ++i)
        if (polygons[i].size() > maxPolygonPoints)
            throw Saves::SaveFileCorruptedOrIOErrorException("the sequence's polygon " + polygonNames[i] + " has " +
                                                             std::to_string(polygons[i].size()) + " points");
    sequence.objects.clear();
    sequence.markers.clear();
    sequence.polygons.clear();
    // Assigning by key means that a name repeated in the lists keeps its last entry, where
    // AddObject would throw.
    for (std::size_t i = 0; i < objects.size(); ++i)
        sequence.objects[objectNames[i]] = instances.Load<Engine::GameObject>(objects[i]);
    for (std::size_t i = 0; i < markers.size(); ++i)
        sequence.markers[markerNames[i]] = markers[i];
    for (std::size_t i = 0; i < polygons.size(); ++i)
        sequence.polygons[polygonNames[i]] = polygons[i];
}

// Descriptions

void SequenceCode::Describe(Reflection::TypeBuilder<SequenceCode>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCode", vorluneModule).Base<Engine::GameObject>();
    type.Field("sequence", &SequenceCode::sequence).Private();
}

void SequenceCode::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCode+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data>(type).Field("sequence", &Data::sequence);
}

void SequenceCode::Sequence::Describe(Reflection::TypeBuilder<Sequence>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCode+Sequence", vorluneModule);
    // Of the base's members only the owner link is described. The registries travel through the
    // record's name and value lists instead.
    type.Field("seq", &Sequence::seq);
}

void SequenceCodeSystem::Describe(Reflection::TypeBuilder<SequenceCodeSystem>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCodeSystem", vorluneModule).Base<Scene::ObjectSystem>();
    type.Field("entities", &SequenceCodeSystem::entities);
}

void SequenceCodeSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCodeSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data>(type).Field("entities", &Data::entities);
}

void SequenceCode::ScriptedSequence::Describe(Reflection::TypeBuilder<ScriptedSequence>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCode+ScriptedSequence", vorluneModule).Base<Sequence>();
    type.Field("name", &ScriptedSequence::name);
    type.Field("code", &ScriptedSequence::code);
}

void SequenceCode::ScriptedSequence::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Sequences.SequenceCode+ScriptedSequence+Data", vorluneModule).Base<Saves::DataModel<>>();
    // The bound fields are the ones the live types describe: seq in Sequence, code and name in
    // ScriptedSequence. The lists and the timer have no described counterpart there, so they are
    // added to the type builder directly.
    Saves::BoundMembers<Data> bound(type);
    bound.Field("seq", &Data::seq);
    type.Field("objectNames", &Data::objectNames);
    type.Field("objects", &Data::objects);
    type.Field("markerNames", &Data::markerNames);
    type.Field("markers", &Data::markers);
    type.Field("polygonNames", &Data::polygonNames);
    type.Field("polygons", &Data::polygons);
    type.Field("timer", &Data::timer);
    bound.Field("code", &Data::code);
    bound.Field("name", &Data::name);
}

namespace {

// Nothing refers to these constants; they exist for what their construction does during static
// initialisation, so they must stay although they look unused.
const Reflection::Registration<SequenceCode> codeRegistration;
const Reflection::Registration<SequenceCodeSystem> systemRegistration;
const Reflection::Registration<SequenceCode::ScriptedSequence> scriptedRegistration;

} // namespace

void RegisterSavedTypes()
{
    // Each name is tied to the Data record, not to the live class, because the record is what gets
    // saved.
    Saves::SavedTypes::Add("SequenceCodeSystem", Reflection::TypeOf<SequenceCodeSystem::Data>());
    Saves::SavedTypes::Add("SequenceCode", Reflection::TypeOf<SequenceCode::Data>());
    Saves::SavedTypes::Add("SequenceCode::ScriptedSequence", Reflection::TypeOf<SequenceCode::ScriptedSequence::Data>());
}

namespace {
// Passes the function's address instead of calling it, which leaves the moment it runs to
// SaveRegistration.
const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
}

} // namespace Zividuz::Gameplay::Sequences
