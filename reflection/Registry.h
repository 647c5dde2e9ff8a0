#pragma once
#include "Module.h"

#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Reflection {

class Type;

// Every described type, found by C++ type or by name. Types are created on first request
// (TypeOf) and live until the program ends. Safe to use from several threads.
class Registry {
public:
    static Registry& Instance();

    // The type of a C++ type that has been described, or nullptr (used for the run-time
    // type of a polymorphic object, which may only be found once it is registered).
    const Type* Find(std::type_index cppType) const;
    const Type* FindByFullName(std::string_view moduleName, std::string_view fullName) const;
    // "Full.Name, Module, Version=..., Culture=..., PublicKeyToken=..."; a name without the
    // module part is looked up in defaultModule. Version, culture and key are not compared.
    // nullptr when nothing of that name is registered.
    const Type* Resolve(std::string_view qualifiedName, std::string_view defaultModule) const;

    // Used by TypeOf: the type of cppType, created and described by `describe` on first use.
    const Type* GetOrCreate(std::type_index cppType, void (*describe)(Type&));

private:
    Registry() = default;
    void FinishSession();
    void NameType(Type& type);

    mutable std::recursive_mutex mutex;
    std::unordered_map<std::type_index, Type*> byCppType;
    std::unordered_map<std::string, Type*> byName; // module name, a line feed, full name
    std::vector<Type*> pending; // created in the current outermost request
    int depth = 0;
};

} // namespace Reflection
