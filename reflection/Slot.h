#pragma once
#include "Array.h"
#include "ReflectionError.h"
#include "Type.h"
#include "TypeOf.h"
#include "Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Reflection {

// Whether a copy of S can be made without instantiating a copy that does not compile
// (std::vector<std::unique_ptr<X>> claims to be copyable). Classes count only when trivially
// copyable; the others are moved, never copied, by the registry.
template <class S>
struct IsCopyable : std::bool_constant<std::is_trivially_copyable_v<S>> {};
template <>
struct IsCopyable<std::string> : std::true_type {};
template <class E>
struct IsCopyable<std::vector<E>> : IsCopyable<E> {};
template <class E>
struct IsCopyable<Array<E>> : IsCopyable<E> {};
template <class E>
struct IsCopyable<std::optional<E>> : IsCopyable<E> {};
template <class K, class V, class... R>
struct IsCopyable<std::map<K, V, R...>> : std::bool_constant<IsCopyable<K>::value && IsCopyable<V>::value> {};
template <class K, class V, class... R>
struct IsCopyable<std::unordered_map<K, V, R...>>
    : std::bool_constant<IsCopyable<K>::value && IsCopyable<V>::value> {};
template <class E, class D>
struct IsCopyable<std::unique_ptr<E, D>> : std::false_type {};
template <class E>
struct IsCopyable<E*> : std::false_type {};

// Whether S is a record held by value, stored through the general Slot: a reader may fill
// such a value in place instead of making one and moving it in.
template <class S>
struct IsPlainRecord
    : std::bool_constant<std::is_class_v<S> && !std::is_abstract_v<S> && std::is_default_constructible_v<S> &&
                         std::is_move_assignable_v<S>> {};
template <>
struct IsPlainRecord<std::string> : std::false_type {};
template <>
struct IsPlainRecord<Value> : std::false_type {};
template <class E>
struct IsPlainRecord<std::optional<E>> : std::false_type {};
template <class E, class D>
struct IsPlainRecord<std::unique_ptr<E, D>> : std::false_type {};
template <class E>
struct IsPlainRecord<std::shared_ptr<E>> : std::false_type {};
template <class E>
struct IsPlainRecord<std::vector<E>> : std::false_type {};
template <class E>
struct IsPlainRecord<Array<E>> : std::false_type {};
template <class K, class V, class... R>
struct IsPlainRecord<std::map<K, V, R...>> : std::false_type {};
template <class K, class V, class... R>
struct IsPlainRecord<std::unordered_map<K, V, R...>> : std::false_type {};

namespace detail {

// Takes the object out of `value` as a T* the caller then owns: the run-time type must be T
// or derived from it; a borrowed object is copied first.
template <class T>
T* TakeObject(Value&& value)
{
    const Type* target = TypeOf<T>();
    if (!value.IsObject())
        throw ReflectionError("Cannot store a value of type " + value.Describe() + " as " + std::string(target->Name()));
    const Type* runtime = value.GetType();
    if (!target->IsAssignableFrom(runtime))
        throw ReflectionError("Cannot store a value of type " + value.Describe() + " as " + std::string(target->Name()));
    if constexpr (!std::has_virtual_destructor_v<T>) {
        if (runtime != target)
            throw ReflectionError("Type " + std::string(target->Name()) + " has no virtual destructor and cannot hold " +
                                  value.Describe());
    }
    Value owned = value.IsOwned() ? std::move(value) : value.Clone();
    T* result = static_cast<T*>(runtime->UpcastTo(owned.Object(), target));
    owned.Release();
    return result;
}

} // namespace detail

// How a member, element or key of C++ type S is read into a value and written from one.
// Get borrows (objects, text) where it can; Take makes an owned value of a temporary; Set
// stores a value of exactly S's type (no value stores S's zero or empty state).
template <class S>
struct Slot {
    static Value Get(const S& slot) { return Value::Borrow(TypeOf<S>(), &slot); }
    static Value Take(S&& slot) { return Value::Box(std::move(slot)); }
    static void Set(S& slot, Value&& value)
    {
        if (!value) {
            if constexpr (std::is_default_constructible_v<S> && std::is_move_assignable_v<S>)
                slot = S{};
            else
                throw ReflectionError("Cannot store null in " + std::string(TypeOf<S>()->Name()));
            return;
        }
        value.CheckType(TypeOf<S>());
        if (value.IsOwned())
            slot = std::move(*static_cast<S*>(value.Object()));
        else if constexpr (IsCopyable<S>::value)
            slot = *static_cast<const S*>(value.Object());
        else
            throw ReflectionError("Cannot copy a value of type " + value.Describe());
    }
};

template <PrimitiveNumber P>
struct Slot<P> {
    static Value Get(P slot) { return Value::From(slot); }
    static Value Take(P slot) { return Value::From(slot); }
    static void Set(P& slot, Value&& value) { slot = value ? value.Get<P>() : P{}; }
};

template <class E>
    requires std::is_enum_v<E>
struct Slot<E> {
    static Value Get(E slot) { return Value::From(slot); }
    static Value Take(E slot) { return Value::From(slot); }
    static void Set(E& slot, Value&& value) { slot = value ? value.Get<E>() : E{}; }
};

template <>
struct Slot<std::string> {
    static Value Get(const std::string& slot) { return Value::TextView(slot); }
    static Value Take(std::string&& slot) { return Value::Text(std::move(slot)); }
    static void Set(std::string& slot, Value&& value)
    {
        if (!value) {
            slot.clear();
            return;
        }
        if (!value.IsText())
            throw ReflectionError("Cannot store a value of type " + value.Describe() + " as String");
        if (value.IsOwnedText())
            slot = value.TakeText();
        else
            slot.assign(value.TextValue()); // keeps the slot's buffer

    }
};

// The general object type: holds whatever it is given.
template <>
struct Slot<Value> {
    static Value Get(const Value& slot) { return slot.View(); }
    static Value Take(Value&& slot) { return std::move(slot); }
    static void Set(Value& slot, Value&& value)
    {
        if (value.IsOwned() || (!value.IsObject() && !value.IsText()) || value.IsOwnedText())
            slot = std::move(value);
        else
            slot = value.Clone();
    }
};

template <class E>
struct Slot<std::optional<E>> {
    static Value Get(const std::optional<E>& slot) { return slot ? Slot<E>::Get(*slot) : Value(); }
    static Value Take(std::optional<E>&& slot) { return slot ? Slot<E>::Take(std::move(*slot)) : Value(); }
    static void Set(std::optional<E>& slot, Value&& value)
    {
        if (!value) {
            slot.reset();
            return;
        }
        E held{};
        Slot<E>::Set(held, std::move(value));
        slot = std::move(held);
    }
};

template <class E, class D>
struct Slot<std::unique_ptr<E, D>> {
    static Value Get(const std::unique_ptr<E, D>& slot) { return slot ? Value::Ref(*slot) : Value(); }
    static Value Take(std::unique_ptr<E, D>&& slot)
    {
        if (!slot)
            return {};
        Value view = Value::Ref(*slot);
        slot.release();
        return Value::Own(view.GetType(), view.Object());
    }
    static void Set(std::unique_ptr<E, D>& slot, Value&& value)
    {
        slot.reset(value ? detail::TakeObject<E>(std::move(value)) : nullptr);
    }
};

template <class E>
struct Slot<std::shared_ptr<E>> {
    static Value Get(const std::shared_ptr<E>& slot) { return slot ? Value::Ref(*slot) : Value(); }
    static Value Take(std::shared_ptr<E>&& slot) { return slot ? Value::Ref(*slot).Clone() : Value(); }
    static void Set(std::shared_ptr<E>& slot, Value&& value)
    {
        slot = value ? std::shared_ptr<E>(detail::TakeObject<E>(std::move(value))) : nullptr;
    }
};

// A pointer to an object owned elsewhere: reads borrow the object, writes take a borrowed
// object of E or a type derived from it and never take ownership.
template <class E>
struct Slot<E*> {
    static Value Get(E* slot) { return slot ? Value::Ref(*slot) : Value(); }
    static Value Take(E* slot) { return Get(slot); }
    static void Set(E*& slot, Value&& value)
    {
        if (!value) {
            slot = nullptr;
            return;
        }
        const Type* target = TypeOf<E>();
        void* object = value.IsObject() && !value.IsOwned() ? value.GetType()->UpcastTo(value.Object(), target) : nullptr;
        if (object == nullptr)
            throw ReflectionError("Cannot point to a value of type " + value.Describe() + " as " +
                                  std::string(target->Name()));
        slot = static_cast<E*>(object);
    }
};

template <class M>
constexpr Holding HoldingOf()
{
    if constexpr (!HolderTraits<M>::isHolder)
        return Holding::InPlace;
    else if constexpr (HolderTraits<M>::owns)
        return Holding::Owner;
    else
        return Holding::Pointer;
}

} // namespace Reflection
