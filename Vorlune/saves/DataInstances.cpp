/*
 * Flattens a graph of live objects into a table of records and rebuilds the graph from it. On
 * save, SaveLowLevel gives a new object the next index and fills its record, which can come back
 * here for the objects it refers to. On load, InitializeRead must run first: it creates a blank
 * object for each record, and LoadLowLevel then restores one when it is first asked for. The lists
 * data and instances run in parallel, with index n at position n - 1 in both.
 */
#include "saves/DataInstances.h"

namespace Zividuz::Saves {

DataInstances::DepthGuard::DepthGuard(int32_t& depth, bool saving) : depth(depth)
{
    // A destructor doesn't run for an object whose constructor throws, so the count is taken back
    // by hand before the throw. Depth 1000 still passes; 1001 fails.
    if (++depth > maxDepth) {
        --depth;
        const std::string levels = std::to_string(maxDepth) + " levels.";
        throw Engine::EngineException(saving ? "The game can't be saved: its objects nest deeper than " + levels
                                             : "Corrupted save: objects nest deeper than " + levels);
    }
}

int32_t DataInstances::SaveLowLevel(const Reflection::Value& object)
{
    if (!object)
        return Ref::invalidIndex;
    if (!object.IsObject())
        throw Engine::EngineException("A value of type " + object.Describe() + " can't be saved as an object.");
    if (const auto found = objectToId.find(object.Object()); found != objectToId.end())
        return found->second;
    const Reflection::Type* type = object.GetType();
    // The lookup is by exact class: a subclass needs a record of its own, even when its base has
    // one.
    const Reflection::Type* recordType = cache->GetDataModelOf(type);
    if (recordType == nullptr)
        throw Engine::EngineException(std::string(type->FullName()) + " can't be saved: no data model defined.");
    // Registered before the record is filled: a reference back to it stops here.
    const int32_t index = Count() + 1;
    instances.push_back(object.View());
    objectToId.emplace(object.Object(), index);
    Reflection::Value made = recordType->Create();
    // The base part of a record may not start at the record's own address, hence the upcast before
    // the table takes over ownership.
    auto* record = static_cast<DataModel<>*>(recordType->UpcastTo(made.Object(), Reflection::TypeOf<DataModel<>>()));
    made.Release();
    record->recordType = recordType;
    data.emplace_back(record);
    DepthGuard guard(depth, true);
    // Nested saves may grow data, but the record itself stays put on the heap, so this pointer
    // remains valid.
    record->OnSaveObject(*this, object.Object());
    return index;
}

void DataInstances::InitializeRead(World* world)
{
    game = world;
    instances.clear();
    shared.clear();
    objectToId.clear();
    instances.reserve(data.size());
    for (const auto& record : data) {
        if (record == nullptr)
            throw Engine::EngineException("Corrupted save: the instance table holds an empty record.");
        const Reflection::Type* target = record->TargetType();
        if (target == nullptr)
            throw Engine::EngineException("Data model doesn't have a DataTarget attribute.");
        if (!target->CanCreate())
            throw Engine::EngineException(std::string(target->FullName()) + " has no constructor without arguments.");
        instances.push_back(target->Create());
    }
}

Reflection::Value DataInstances::LoadLowLevel(int32_t index)
{
    // Index 0 and the -1 of a missing object both give none; with three records, 1 to 3 are valid
    // and 4 gives none.
    if (index <= 0 || index > static_cast<int32_t>(instances.size()))
        return {};
    const Reflection::Value& object = instances[static_cast<size_t>(index - 1)];
    DataModel<>& record = *data[static_cast<size_t>(index - 1)];
    // The record marks itself initialized before it restores, so a cycle gets the partly restored
    // object back instead of recursing.
    if (!record.IsInitialized()) {
        DepthGuard guard(depth, false);
        record.Initialize(*this, game, object.Object());
    }
    return object.View();
}

Reflection::Value DataInstances::TakeOwnership(int32_t index, const std::string& where)
{
    Reflection::Value object = LoadLowLevel(index);
    if (!object)
        return {};
    Reflection::Value& held = instances[static_cast<size_t>(index - 1)];
    // The first taker leaves a borrowed value behind, so a slot that is no longer owned means a
    // second owner.
    if (!held.IsOwned())
        throw Engine::EngineException("Corrupted save: " + where + " takes object " + std::to_string(index) +
                                      ", which another member already owns.");
    const Reflection::Type* type = held.GetType();
    void* pointer = held.Release();
    // The slot keeps the address, so later references to this index still find the object.
    held = Reflection::Value::Borrow(type, pointer);
    return Reflection::Value::Own(type, pointer);
}

void* DataInstances::CheckedCast(const Reflection::Value& object, const Reflection::Type* expected, const std::string& where)
{
    void* cast = object.IsObject() ? object.GetType()->UpcastTo(object.Object(), expected) : nullptr;
    if (cast == nullptr)
        throw Engine::EngineException("Corrupted save: " + where + " expects " + std::string(expected->FullName()) +
                                      " but found " +
                                      (object.IsObject() ? std::string(object.GetType()->FullName()) : object.Describe()) + ".");
    return cast;
}

} // namespace Zividuz::Saves
