#pragma once
// Record steps that keep a collection of objects as a list of instance indices.
#include "saves/DataInstances.h"

#include "engine/objects/ObjectPool.h"
#include "engine/objects/Owned.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Saves::CopiedData {

struct Utils {
    // Appends the index of each object (saving it first when it is new); −1 for none.
    template <class T>
    static void Save(DataInstances& instances, std::vector<int32_t>& indices, const std::vector<T*>& objects)
    {
        for (const T* object : objects)
            indices.push_back(instances.Save(object));
    }
    template <class T>
    static void Save(DataInstances& instances, std::vector<int32_t>& indices, const Reflection::Array<T*>& objects)
    {
        for (const T* object : objects)
            indices.push_back(instances.Save(object));
    }

    // Appends each loaded object (none for an index out of range) to the list.
    template <class T>
    static void Load(DataInstances& instances, const std::vector<int32_t>& indices, std::vector<T*>& list)
    {
        for (int32_t index : indices)
            list.push_back(instances.Load<T>(index));
    }
    // Adds each loaded object to the pool, which owns it from then on; a missing one fails.
    template <class T>
    static void Load(DataInstances& instances, const std::vector<int32_t>& indices, Engine::ObjectPool<T>& pool)
    {
        for (int32_t index : indices) {
            Reflection::Value owned = instances.TakeOwnership(index, "a pool's list");
            if (!owned)
                throw Engine::EngineException("Corrupted save: a pool's list refers to no object (index " +
                                              std::to_string(index) + ").");
            void* object = DataInstances::CheckedCast(owned, Reflection::TypeOf<T>(), "a pool's list");
            owned.Release();
            pool.Add(Engine::Owned<T>(static_cast<T*>(object)));
        }
    }
    // Calls setter(position, object) for each index in turn.
    template <class T, class Setter>
    static void Load(DataInstances& instances, const std::vector<int32_t>& indices, Setter&& setter)
    {
        for (std::size_t i = 0; i < indices.size(); ++i)
            setter(static_cast<int32_t>(i), instances.Load<T>(indices[i]));
    }
};

} // namespace Zividuz::Saves::CopiedData
