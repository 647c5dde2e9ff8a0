#pragma once
#include "Access.h"
#include "MarkerSet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Reflection {

class Type;
class Value;
class Method;

// How a member or element holds its value: in place, through a pointer it does not own, or
// through a pointer that owns the object.
enum class Holding : uint8_t { InPlace, Pointer, Owner };

// What a field holds by value that a reader may store into directly (DirectField): a number,
// Boolean, character or enumeration; text; a list or dictionary. None for other members.
enum class DirectStorage : uint8_t { None, Scalar, Text, Container };

// A field or property of a registered type. Get and Set take a pointer to an object of the
// type whose member list holds this record (inherited members adjust it themselves).
class Member {
public:
    virtual ~Member() = default;

    std::string_view Name() const { return name; }
    // The declared type of the member (for a pointer or nullable holder: the held type).
    const Type* DeclaredType() const { return declaredType; }
    const Type* DeclaringType() const { return declaringType; }
    bool IsField() const { return field; }
    // Belongs to the type, not to an object: Get and Set ignore the object pointer.
    bool IsStatic() const { return isStatic; }
    Access GetAccess() const { return access; }
    // A property without a setter cannot be written; fields always can.
    bool HasSetter() const { return hasSetter; }
    Access SetterAccess() const { return setterAccess; }
    const MarkerSet& Markers() const { return markers; }
    Holding GetHolding() const { return holding; }

    virtual Value Get(const void* object) const = 0;
    virtual void Set(void* object, Value&& value) const = 0;
    // For a field holding a record by value: resets it to a default-made value and returns it,
    // for a reader to fill in place. nullptr for other members.
    virtual void* ResetForRead(void*) const { return nullptr; }
    DirectStorage GetDirectStorage() const { return directStorage; }
    // For a member with direct storage: the field itself, a container emptied first. A reader
    // stores exactly what Set would store for a value of the declared type.
    virtual void* DirectField(void*) const { return nullptr; }

protected:
    Member() = default;
    Member(const Member&) = default;

    DirectStorage directStorage = DirectStorage::None;

private:
    template <class T>
    friend class TypeBuilder;
    friend class Type;
    friend class MemberBuilder;

    std::string name;
    const Type* declaredType = nullptr;
    const Type* declaringType = nullptr;
    bool field = true;
    bool hasSetter = true;
    bool isStatic = false;
    Access access = Access::Public;
    Access setterAccess = Access::Public;
    Holding holding = Holding::InPlace;
    MarkerSet markers;
};

} // namespace Reflection
