#pragma once
#include "Access.h"
#include "MarkerSet.h"
#include "Module.h"
#include "TypeCode.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Reflection {

class Value;
class Member;
class Method;
class EnumInfo;
class SequenceAdapter;
class DictionaryAdapter;
class Registry;
template <class T>
class TypeBuilder;

// The run-time description of one C++ type: its names, its kind, its members, methods and
// adapters. Created once by the Registry (see TypeOf) and never destroyed or changed after.
class Type {
public:
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;
    ~Type();

    std::string_view Name() const { return name; }
    std::string_view FullName() const { return fullName; }
    const Module& GetModule() const { return module; }
    // "Full.Name, Module, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
    std::string QualifiedName() const;
    TypeCode Code() const { return code; }
    std::type_index CppType() const { return cppType; }
    // False while the type is being described.
    bool IsComplete() const { return complete.load(std::memory_order_acquire); }

    // Numbers, Boolean, character and text (enumerations are not primitive here).
    bool IsPrimitive() const { return primitive; }
    bool IsEnum() const { return enumInfo != nullptr; }
    bool IsArray() const { return array; }
    // Has list operations (arrays do), also through its base type.
    bool IsList() const { return Sequence() != nullptr; }
    bool IsGenericList() const { return genericList; }
    bool IsDictionary() const { return Dictionary() != nullptr; }
    bool IsNullable() const { return nullableOf != nullptr; }
    // Held by value (numbers, structs); false for classes held by pointer.
    bool IsValueType() const { return valueType; }
    // The general object type, which may hold a value of any type.
    bool IsGeneralObject() const { return generalObject; }
    bool IsPolymorphic() const { return polymorphic; }

    const Type* NullableOf() const { return nullableOf; }
    const Type* ElementType() const { return element; }
    const std::vector<const Type*>& GenericArguments() const { return genericArguments; }
    const Type* BaseType() const { return base.type; }
    // True when a value whose run-time type is `runtime` may be stored where this type is
    // declared: the same type, a type derived from it or implementing it; any type for the
    // general object type; T for a nullable T.
    bool IsAssignableFrom(const Type* runtime) const;
    // Adjusts a pointer to an object of this type to its subobject of `target` (a base or an
    // implemented type); nullptr when the types are unrelated.
    void* UpcastTo(void* object, const Type* target) const;

    const EnumInfo* Enum() const { return enumInfo.get(); }
    // Declared and inherited members in registration order, the base type's first, of every
    // access level.
    const std::vector<const Member*>& Fields() const;
    const std::vector<const Member*>& Properties() const;
    const std::vector<const Method*>& Methods() const;
    const Member* FindField(std::string_view name) const;
    const Member* FindProperty(std::string_view name) const;
    // The first method of that name; MethodCount tells whether it has overloads.
    const Method* FindMethod(std::string_view name) const;
    std::size_t MethodCount(std::string_view name) const;
    // Every method of that name, in the order of Methods().
    std::vector<const Method*> FindMethods(std::string_view name) const;
    // For a type that holds a callable (TypeBuilder::Callable): the method that calls the
    // object; nullptr for other types.
    const Method* CallMethod() const { return callMethod; }
    // The type's own text form (TypeBuilder::Text), where it has one.
    bool HasText() const { return text != nullptr; }
    std::string Text(const void* object) const;
    const SequenceAdapter* Sequence() const;
    const DictionaryAdapter* Dictionary() const;
    const MarkerSet& Markers() const { return markers; }

    bool CanCreate() const { return create != nullptr; }
    // A new default-constructed instance, owned by the returned value.
    Value Create() const;
    bool CanCopy() const { return copy != nullptr; }
    // A copy of the object, owned by the returned value.
    Value Copy(const void* object) const;
    void Destroy(void* object) const;

private:
    friend class Registry;
    template <class T>
    friend class TypeBuilder;

    struct BaseLink {
        const Type* type = nullptr;
        void* (*upcast)(void*) = nullptr;
    };

    // How the names are formed: given by the description, or from the generic arguments
    // ("List`1[[...]]") or the element ("Int32[]") once those are named.
    enum class NameRule : uint8_t { Given, Generic, ArrayOf };

    explicit Type(std::type_index cppType);
    void Flatten() const;

    std::type_index cppType;
    std::string name;
    std::string fullName;
    Module module{};
    TypeCode code = TypeCode::Object;
    bool primitive = false;
    bool array = false;
    bool genericList = false;
    bool valueType = false;
    bool generalObject = false;
    bool polymorphic = false;
    const Type* nullableOf = nullptr;
    const Type* element = nullptr;
    std::vector<const Type*> genericArguments;
    BaseLink base;
    std::vector<BaseLink> interfaces;
    std::unique_ptr<EnumInfo> enumInfo;
    std::vector<std::unique_ptr<Member>> declaredFields;
    std::vector<std::unique_ptr<Member>> declaredProperties;
    std::vector<std::unique_ptr<Method>> declaredMethods;
    std::unique_ptr<SequenceAdapter> sequence;
    std::unique_ptr<DictionaryAdapter> dictionary;
    MarkerSet markers;
    const Method* callMethod = nullptr;
    std::string (*text)(const void*) = nullptr;
    void* (*create)() = nullptr;
    void* (*copy)(const void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    NameRule nameRule = NameRule::Given;
    std::atomic<bool> complete{false};
    std::string failure;

    // Filled on first use, once every type the members name is complete.
    mutable std::atomic<bool> flattened{false};
    mutable std::vector<const Member*> allFields;
    mutable std::vector<const Member*> allProperties;
    mutable std::vector<const Method*> allMethods;
    mutable std::vector<std::unique_ptr<Member>> inheritedMembers;
    mutable std::vector<std::unique_ptr<Method>> inheritedMethods;
    mutable std::unique_ptr<SequenceAdapter> inheritedSequence;
    mutable std::unique_ptr<DictionaryAdapter> inheritedDictionary;
};

} // namespace Reflection
