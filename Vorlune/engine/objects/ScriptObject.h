#pragma once
// What a script keeps of a program object: never a bare address. A script may hold a handle
// across the object's end (a level gone, a mode switched), so every reference is checked on
// use: a GameObject through its generation-checked Handle, any other object through the table
// of live script-visible objects, which its owner enters at construction and leaves at
// destruction.
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"

#include "TypeOf.h"

#include <concepts>
#include <cstdint>

namespace Reflection {
class Type;
}

namespace Zividuz::Engine {

class ScriptLives {
public:
    static void Begin(const void* object);
    static void End(const void* object);
    // The object's tenure in the table; 0 when it is not there. Main thread only.
    static uint64_t Serial(const void* object);
};

class ScriptObject {
public:
    // No object.
    ScriptObject() = default;

    // The declared type decides what a script sees the object as. An object that is not a
    // GameObject and not in the table of live objects gives no object.
    template <class T>
    static ScriptObject Of(T* object)
    {
        ScriptObject o;
        o.declared = Reflection::TypeOf<T>();
        if (object == nullptr)
            return o;
        if constexpr (std::derived_from<T, GameObject>) {
            o.handle = Handle<>(static_cast<GameObject*>(object));
        } else {
            o.serial = ScriptLives::Serial(object);
            if (o.serial == 0)
                return o;
        }
        o.address = object;
        return o;
    }

    // The object while it lives, as its declared type; null once it has ended.
    void* Get() const;
    // The declared type; null for no object.
    const Reflection::Type* Type() const { return Get() ? declared : nullptr; }
    // The declared type, also when there is no object (what a script's handle is for).
    const Reflection::Type* DeclaredType() const { return declared; }
    bool IsEmpty() const { return Get() == nullptr; }

private:
    const Reflection::Type* declared = nullptr;
    void* address = nullptr;
    Handle<> handle;
    uint64_t serial = 0;
};

} // namespace Zividuz::Engine
