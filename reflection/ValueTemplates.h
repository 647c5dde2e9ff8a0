/*
 * Links C++ types to their run-time descriptions and builds Value's templates on that link. TypeOf
 * strips references, cv-qualifiers and pointer holders, gets the description from the registry and
 * caches it for each type. From and Get must pick the same union member for a given type, so their
 * branches have to change together.
 */
#pragma once
#include "BuiltinTypes.h"
#include "Registry.h"

#include <typeinfo>

namespace Reflection {

namespace detail {

std::string DemangledName(const std::type_info& info);

// Passed to the registry as the function that fills in a new Type. A U::Describe takes precedence
// over a free DescribeType, which argument-dependent lookup finds through the builder's template
// argument U.
template <class U>
void Describe(Type& type)
{
    TypeBuilder<U> builder(type);
    builder.Begin();
    if constexpr (requires { U::Describe(builder); })
        U::Describe(builder);
    else
        DescribeType(builder); // found in U's namespace, or a built-in description
}

} // namespace detail

template <class T>
const Type* TypeOf()
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (HolderTraits<U>::isHolder) {
        // The recursion peels nested holders: a pointer to a std::shared_ptr<Node> also ends at
        // Node.
        return TypeOf<typename HolderTraits<U>::Held>();
    } else {
        // The acquire load pairs with the release store below, so a thread that sees the pointer
        // also sees the finished description behind it.
        static std::atomic<const Type*> cached{nullptr};
        if (const Type* type = cached.load(std::memory_order_acquire))
            return type;
        const Type* type = Registry::Instance().GetOrCreate(typeid(U), &detail::Describe<U>);
        // An incomplete description is returned but not cached, so later calls go back to the
        // registry until it is complete.
        if (type->IsComplete())
            cached.store(type, std::memory_order_release);
        return type;
    }
}

// Registers T now (types that may be named by data or appear as the run-time type of a
// polymorphic member must be registered before they are looked up).
template <class T>
const Type* Register()
{
    return TypeOf<T>();
}

// Registers T when the program starts: `static const Reflection::Registration<Cat> registration;`
template <class T>
struct Registration {
    Registration() { TypeOf<T>(); }
};

template <class T>
Value Value::From(T value)
{
    Value v;
    v.type = TypeOf<T>();
    v.storage = Storage::Scalar;
    if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        // Converting to the underlying type first makes the widening right: an int8_t enumerator
        // of -1 is stored as -1, a uint8_t one of 255 as 255.
        if constexpr (std::is_signed_v<U>)
            v.scalar.i = static_cast<U>(value);
        else
            v.scalar.u = static_cast<U>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        v.scalar.b = value;
    } else if constexpr (std::is_same_v<T, char16_t>) {
        v.scalar.c = value;
    } else if constexpr (std::is_same_v<T, float>) {
        v.scalar.f = value;
    } else if constexpr (std::is_same_v<T, double>) {
        v.scalar.d = value;
    } else if constexpr (std::is_signed_v<T>) {
        v.scalar.i = value;
    } else {
        static_assert(std::is_unsigned_v<T>, "Value::From takes numbers, Booleans, characters and enumerations");
        v.scalar.u = value;
    }
    return v;
}

template <class T>
Value Value::Ref(const T& object)
{
    if constexpr (PrimitiveNumber<T> || std::is_enum_v<T>) {
        // Numbers and enumerations are copied, so this result does not depend on the object's
        // lifetime; the other branches refer to the object.
        return From(object);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return TextView(object);
    } else if constexpr (std::is_polymorphic_v<T>) {
        const std::type_info& info = typeid(object);
        if (info == typeid(T))
            return Borrow(TypeOf<T>(), &object);
        // Only the type_info of the derived class is known here, so it can be looked up but not
        // described.
        const Type* runtime = Registry::Instance().Find(info);
        if (runtime == nullptr)
            throw ReflectionError("Type " + detail::DemangledName(info) + " is not registered");
        // The cast gives the address of the most-derived object, which can differ from &object
        // under multiple inheritance and is the one that fits the run-time type.
        return Borrow(runtime, dynamic_cast<const void*>(&object));
    } else {
        return Borrow(TypeOf<T>(), &object);
    }
}

template <class T>
Value Value::Box(T object)
{
    if constexpr (PrimitiveNumber<T> || std::is_enum_v<T>)
        return From(object);
    else if constexpr (std::is_same_v<T, std::string>)
        return Text(std::move(object));
    else
        return Own(TypeOf<T>(), new T(std::move(object)));
}

template <class T>
T Value::Get() const
{
    if constexpr (PrimitiveNumber<T>) {
        CheckType(TypeOf<T>());
        if constexpr (std::is_same_v<T, bool>) return scalar.b;
        else if constexpr (std::is_same_v<T, char16_t>) return scalar.c;
        else if constexpr (std::is_same_v<T, float>) return scalar.f;
        else if constexpr (std::is_same_v<T, double>) return scalar.d;
        else if constexpr (std::is_signed_v<T>) return static_cast<T>(scalar.i);
        else return static_cast<T>(scalar.u);
    } else if constexpr (std::is_enum_v<T>) {
        CheckType(TypeOf<T>());
        // Narrowing to the underlying type restores negative enumerators from the stored 64 bits.
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(scalar.u));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!IsText())
            throw ReflectionError("Cannot use a value of type " + Describe() + " as String");
        return std::string(TextValue());
    } else {
        return As<T>();
    }
}

template <class T>
T& Value::As() const
{
    const Type* target = TypeOf<T>();
    // Numbers, text and the empty value skip the upcast and end in the exception below.
    void* object = IsObject() ? type->UpcastTo(scalar.p, target) : nullptr;
    if (object == nullptr)
        throw ReflectionError("Cannot use a value of type " + Describe() + " as " + std::string(target->Name()));
    return *static_cast<T*>(object);
}

} // namespace Reflection
