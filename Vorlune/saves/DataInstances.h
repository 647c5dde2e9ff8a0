#pragma once
// The instance table of one save: every saved object gets one index (from 1) and one record,
// so references between objects, cycles included, survive a save and a load.
#include "saves/BindData.h"
#include "saves/DataModel.h"
#include "saves/DataModelCache.h"
#include "saves/Ref.h"
#include "saves/SaveTraits.h"

#include "engine/errors/EngineException.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Zividuz::Saves {

class DataInstances {
public:
    // Deeper chains of nested saves or restores fail as corrupted instead of overflowing the
    // stack of the thread that runs them.
    static constexpr int32_t maxDepth = 1000;

    DataInstances() : cache(&DataModelCache::Game()) {}
    explicit DataInstances(const DataModelCache* cache) : cache(cache) {}
    DataInstances(const DataInstances&) = delete;
    DataInstances& operator=(const DataInstances&) = delete;
    DataInstances(DataInstances&&) = default;
    DataInstances& operator=(DataInstances&&) = default;

    // One record per saved object; the only member that is serialised.
    std::vector<std::unique_ptr<DataModel<>>> data;
    LevelObjectSaveMode saveMode = LevelObjectSaveMode::SAVE_ALL;
    World* game = nullptr;

    const DataModelCache& Cache() const { return *cache; }
    // A deserialised table starts with the game's cache; tests bind their own.
    void UseCache(const DataModelCache& other) { cache = &other; }
    int32_t Count() const { return static_cast<int32_t>(data.size()); }

    // What restores need beyond the game world (the creature's world, which a headless world
    // is without being a game system); none when nothing was provided.
    template <class T>
    void Provide(T* service)
    {
        services[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* Service() const
    {
        const auto found = services.find(std::type_index(typeid(T)));
        return found == services.end() ? nullptr : static_cast<T*>(found->second);
    }

    // The object's index, saving it first when it is new; −1 for no object. `object` is the
    // object as its run-time class (Value::Ref).
    int32_t SaveLowLevel(const Reflection::Value& object);
    template <class T>
    int32_t Save(const T* object)
    {
        return object ? SaveLowLevel(Reflection::Value::Ref(*object)) : Ref::invalidIndex;
    }
    template <class T>
    Ref SaveRef(const T* object)
    {
        return Ref{Save(object)};
    }

    // Creates one object per record, of the record's target class; none is restored yet.
    void InitializeRead(World* world);
    // The object at the index, restored on first use (borrowed); none for an index out of range.
    Reflection::Value LoadLowLevel(int32_t index);
    // As LoadLowLevel, but as T: an object of another class fails, naming both classes.
    template <class T>
    T* Load(int32_t index)
    {
        Reflection::Value object = LoadLowLevel(index);
        if (!object)
            return nullptr;
        return static_cast<T*>(CheckedCast(object, Reflection::TypeOf<T>(), "DataInstances.Load"));
    }
    template <class T>
    T* Load(Ref ref)
    {
        return Load<T>(ref.i);
    }
    // An object system's list as references, in order.
    template <class T>
    RefList SaveRefs(const std::vector<T*>& objects)
    {
        RefList refs;
        refs.reserve(objects.size());
        for (const T* object : objects)
            refs.push_back(SaveRef(object));
        return refs;
    }
    // The objects a list of references names; each must name one. `where` is the record's field,
    // `what` the kind of object, for the message.
    template <class T>
    std::vector<T*> LoadRefs(const RefList& refs, const std::string& where, const char* what)
    {
        std::vector<T*> objects;
        objects.reserve(refs.size());
        for (const Ref ref : refs) {
            T* object = Load<T>(ref);
            if (!object)
                throw Engine::EngineException("Corrupted save: " + where + " names no " + what + " at " +
                                              std::to_string(ref.i) + ".");
            objects.push_back(object);
        }
        return objects;
    }
    // The object at the index as T, created but perhaps not restored yet; none for an index
    // out of range. For references that only need the address: a graph of such references
    // then never nests restores as deep as its longest path.
    template <class T>
    T* Peek(int32_t index) const
    {
        if (index <= 0 || index > static_cast<int32_t>(instances.size()))
            return nullptr;
        return static_cast<T*>(CheckedCast(instances[static_cast<size_t>(index - 1)], Reflection::TypeOf<T>(),
                                           "DataInstances.Peek"));
    }
    // The restored object handed to an owning member: the table gives up its ownership. An
    // object that two members would own fails as a corrupted save.
    Reflection::Value TakeOwnership(int32_t index, const std::string& where);

    // The restored object shared by every member that names it (a picture over several
    // chambers): the first call takes it from the table, later ones get the same owner.
    template <class T>
    std::shared_ptr<T> LoadShared(int32_t index, const std::string& where)
    {
        if (auto found = shared.find(index); found != shared.end())
            return std::static_pointer_cast<T>(found->second);
        Reflection::Value object = TakeOwnership(index, where);
        if (!object)
            return nullptr;
        T* typed = static_cast<T*>(CheckedCast(object, Reflection::TypeOf<T>(), where));
        const Reflection::Type* type = object.GetType();
        void* whole = object.Release();
        std::shared_ptr<T> owner(typed, [type, whole](T*) { type->Destroy(whole); });
        shared.emplace(index, owner);
        return owner;
    }

    // The object's address as `expected` (a base or the class itself); a corrupted save
    // (naming `where`, both classes) when the object is of another class.
    static void* CheckedCast(const Reflection::Value& object, const Reflection::Type* expected, const std::string& where);

    static void Describe(Reflection::TypeBuilder<DataInstances>& type)
    {
        type.Name("Zividuz.Saves.DataInstances", vorluneModule);
        type.Field("data", &DataInstances::data);
    }

private:
    struct DepthGuard {
        DepthGuard(int32_t& depth, bool saving);
        ~DepthGuard() { --depth; }
        int32_t& depth;
    };

    const DataModelCache* cache;
    // Borrowed while saving; owned after InitializeRead until an owning member takes them.
    std::vector<Reflection::Value> instances;
    // By identity (the most-derived address): equal-comparing objects stay distinct.
    std::unordered_map<const void*, int32_t> objectToId;
    std::unordered_map<int32_t, std::shared_ptr<void>> shared;
    std::unordered_map<std::type_index, void*> services;
    int32_t depth = 0;
};

} // namespace Zividuz::Saves
