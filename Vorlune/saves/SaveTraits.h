#pragma once
// What the binding needs to know of live types beyond the registry's own description: how to
// clone a class, how to make a typed handle from a loaded object and how to reach the objects
// of a pool. Each is a marker on the type (see the Describe helpers below).
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/objects/IHandle.h"
#include "engine/objects/ObjectPool.h"
#include "engine/objects/Owned.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <string>
#include <typeindex>
#include <vector>

namespace Zividuz::Saves {

// A class that may be copied by a member bound with `clone`: a new owned copy.
struct Cloneable {
    Reflection::Value (*clone)(const void* object) = nullptr;
};

template <class T>
Cloneable CloneableOf()
{
    return Cloneable{[](const void* object) -> Reflection::Value {
        return Reflection::Value::Own(Reflection::TypeOf<T>(), new T(*static_cast<const T*>(object)));
    }};
}

// A typed handle: its class's identity, and a maker of the handle from an object already
// checked to be of that class (Handle::Value casts without a check).
struct HandleMaker {
    std::type_index valueType;
    Reflection::Value (*make)(Engine::GameObject* object) = nullptr;
    // The handle object as the interface every handle offers.
    const Engine::IHandle* (*asHandle)(const void* handle) = nullptr;
};

// An ObjectPool<T>: its live objects in order, and the restore of a loaded list.
struct PoolAccess {
    const Reflection::Type* (*elementType)() = nullptr;
    std::vector<void*> (*getState)(const void* pool) = nullptr;
    // Takes ownership of every object (each of the pool's element class).
    void (*setState)(void* pool, std::vector<void*>& owned) = nullptr;
};

} // namespace Zividuz::Saves

namespace Zividuz::Engine {

void DescribeType(Reflection::TypeBuilder<GameObject>& type);

template <class T>
void DescribeType(Reflection::TypeBuilder<Handle<T>>& type)
{
    const Reflection::Type* target = Reflection::TypeOf<T>();
    type.Name("Zividuz.Engine.Handle`1[" + std::string(target->FullName()) + "]", vorluneModule);
    type.Mark(Saves::HandleMaker{typeid(T),
                                 [](GameObject* object) -> Reflection::Value {
                                     T* typed = object ? dynamic_cast<T*>(object) : nullptr;
                                     return Reflection::Value::Box(Handle<T>(typed));
                                 },
                                 [](const void* handle) -> const IHandle* {
                                     return static_cast<const Handle<T>*>(handle);
                                 }});
}

template <class T>
void DescribeType(Reflection::TypeBuilder<ObjectPool<T>>& type)
{
    type.Name("Zividuz.Engine.ObjectPool`1[" + std::string(Reflection::TypeOf<T>()->FullName()) + "]",
              vorluneModule);
    type.Mark(Saves::PoolAccess{
        []() { return Reflection::TypeOf<T>(); },
        [](const void* pool) {
            std::vector<void*> live;
            for (T* object : static_cast<const ObjectPool<T>*>(pool)->GetStateForSavegame())
                live.push_back(object);
            return live;
        },
        [](void* pool, std::vector<void*>& owned) {
            std::vector<Owned<T>> loaded;
            loaded.reserve(owned.size());
            for (void*& object : owned) {
                loaded.emplace_back(static_cast<T*>(object));
                object = nullptr;
            }
            static_cast<ObjectPool<T>*>(pool)->SetStateFromSavegame(std::move(loaded));
        }});
}

} // namespace Zividuz::Engine
