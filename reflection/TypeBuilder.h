#pragma once
#include "DictionaryAdapter.h"
#include "EnumInfo.h"
#include "Member.h"
#include "Method.h"
#include "SequenceAdapter.h"
#include "Slot.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Reflection {

template <PrimitiveNumber P>
constexpr TypeCode PrimitiveCode()
{
    if constexpr (std::is_same_v<P, bool>) return TypeCode::Boolean;
    else if constexpr (std::is_same_v<P, char16_t>) return TypeCode::Char;
    else if constexpr (std::is_same_v<P, int8_t>) return TypeCode::SByte;
    else if constexpr (std::is_same_v<P, uint8_t>) return TypeCode::Byte;
    else if constexpr (std::is_same_v<P, int16_t>) return TypeCode::Int16;
    else if constexpr (std::is_same_v<P, uint16_t>) return TypeCode::UInt16;
    else if constexpr (std::is_same_v<P, int32_t>) return TypeCode::Int32;
    else if constexpr (std::is_same_v<P, uint32_t>) return TypeCode::UInt32;
    else if constexpr (std::is_same_v<P, int64_t>) return TypeCode::Int64;
    else if constexpr (std::is_same_v<P, uint64_t>) return TypeCode::UInt64;
    else if constexpr (std::is_same_v<P, float>) return TypeCode::Single;
    else return TypeCode::Double;
}

// Converts a value to a number of type D: the same kind as it is, integers between widths
// with a range check, integers and floats to floats. A float is not narrowed to an integer
// here; callers that allow it round first with their own checked conversion.
template <PrimitiveNumber D>
D ConvertNumber(const Value& value)
{
    const TypeCode code = value.Code();
    auto fail = [&]() -> D {
        throw ReflectionError("Cannot convert a value of type " + value.Describe() + " to " +
                              std::string(TypeOf<D>()->Name()));
    };
    if constexpr (std::is_same_v<D, bool>) {
        return code == TypeCode::Boolean ? value.Bool() : fail();
    } else if constexpr (std::is_same_v<D, char16_t>) {
        return code == TypeCode::Char ? value.Char() : fail();
    } else if constexpr (std::is_floating_point_v<D>) {
        if (code == TypeCode::Single) return static_cast<D>(value.Float());
        if (code == TypeCode::Double) return static_cast<D>(value.Double());
        if (IsSignedIntegerCode(code)) return static_cast<D>(value.Int());
        if (IsIntegerCode(code)) return static_cast<D>(value.UInt());
        return fail();
    } else {
        if (IsSignedIntegerCode(code)) {
            const int64_t v = value.Int();
            return std::in_range<D>(v) ? static_cast<D>(v) : fail();
        }
        if (IsIntegerCode(code)) {
            const uint64_t v = value.UInt();
            return std::in_range<D>(v) ? static_cast<D>(v) : fail();
        }
        return fail();
    }
}

namespace detail {

template <class P>
const Type* ParameterType()
{
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_pointer_v<D>)
        return TypeOf<std::remove_cv_t<std::remove_pointer_t<D>>>();
    else if constexpr (std::is_same_v<D, std::string_view>)
        return TypeOf<std::string>();
    else
        return TypeOf<D>();
}

// One argument of a method call, converted from a value to the parameter type P.
template <class P>
class Argument {
    using D = std::remove_cvref_t<P>;

public:
    explicit Argument(Value& value) : source(value)
    {
        if constexpr (PrimitiveNumber<D>) {
            held = ConvertNumber<D>(value);
        } else if constexpr (std::is_enum_v<D>) {
            if (value.GetType() == TypeOf<D>())
                held = value.Get<D>();
            else if (IsIntegerCode(value.Code()) && !value.GetType()->IsEnum())
                held = static_cast<D>(value.Int());
            else
                throw ReflectionError("Cannot convert a value of type " + value.Describe() + " to " +
                                      std::string(TypeOf<D>()->Name()));
        } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
            if (!value.IsText())
                throw ReflectionError("Cannot convert a value of type " + value.Describe() + " to String");
            if constexpr (std::is_same_v<D, std::string>)
                held = std::string(value.TextValue());
            else
                held = value.TextValue();
        } else if constexpr (std::is_pointer_v<D>) {
            held = value ? &value.template As<std::remove_cv_t<std::remove_pointer_t<D>>>() : nullptr;
        } else if constexpr (!std::is_same_v<D, Value>) {
            pointer = &value.template As<D>();
        }
    }

    P Get()
    {
        if constexpr (std::is_same_v<D, Value>) {
            if constexpr (std::is_lvalue_reference_v<P>)
                return source;
            else
                return std::move(source);
        } else if constexpr (PrimitiveNumber<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
                             std::is_same_v<D, std::string_view> || std::is_pointer_v<D>) {
            if constexpr (std::is_rvalue_reference_v<P> || !std::is_reference_v<P>)
                return std::move(held);
            else
                return held;
        } else {
            if constexpr (std::is_rvalue_reference_v<P>)
                return std::move(*pointer);
            else
                return *pointer;
        }
    }

private:
    Value& source;
    std::conditional_t<std::is_same_v<D, Value> || (std::is_class_v<D> && !std::is_same_v<D, std::string> &&
                                                        !std::is_same_v<D, std::string_view>),
                       char, D>
        held{};
    D* pointer = nullptr;
};

template <class R>
Value MakeResult(R&& result)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<D>)
        return result ? Value::Ref(*result) : Value();
    else if constexpr (std::is_same_v<D, std::string_view>)
        return Value::Text(std::string(result));
    else if constexpr (std::is_lvalue_reference_v<R> && !PrimitiveNumber<D> && !std::is_enum_v<D>)
        return Slot<D>::Get(result);
    else
        return Slot<D>::Take(D(std::forward<R>(result)));
}

template <class F>
struct FunctionTraits;
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
    static constexpr bool isStatic = false;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
    static constexpr bool isStatic = true;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <class M>
struct IsReadContainer : std::false_type {};
template <class E, class A>
struct IsReadContainer<std::vector<E, A>> : std::true_type {};
template <class K, class V, class... R>
struct IsReadContainer<std::map<K, V, R...>> : std::true_type {};
template <class K, class V, class... R>
struct IsReadContainer<std::unordered_map<K, V, R...>> : std::true_type {};

template <class M>
constexpr DirectStorage DirectStorageOf()
{
    if constexpr (PrimitiveNumber<M> || std::is_enum_v<M>)
        return DirectStorage::Scalar;
    else if constexpr (std::is_same_v<M, std::string>)
        return DirectStorage::Text;
    else if constexpr (IsReadContainer<M>::value)
        return DirectStorage::Container;
    else
        return DirectStorage::None;
}

template <class T, class C, class M>
class FieldMember final : public Member {
public:
    explicit FieldMember(M C::*pointer) : pointer(pointer) { directStorage = DirectStorageOf<M>(); }
    Value Get(const void* object) const override { return Slot<M>::Get(static_cast<const T*>(object)->*pointer); }
    void Set(void* object, Value&& value) const override
    {
        Slot<M>::Set(static_cast<T*>(object)->*pointer, std::move(value));
    }
    void* ResetForRead(void* object) const override
    {
        if constexpr (IsPlainRecord<M>::value) {
            M& field = static_cast<T*>(object)->*pointer;
            field = M{};
            return &field;
        } else {
            return nullptr;
        }
    }
    void* DirectField(void* object) const override
    {
        M& field = static_cast<T*>(object)->*pointer;
        // A new object's containers are empty already: replaced only when they hold something.
        if constexpr (DirectStorageOf<M>() == DirectStorage::Container) {
            if (!field.empty())
                field = M{};
        }
        if constexpr (DirectStorageOf<M>() != DirectStorage::None)
            return &field;
        else
            return nullptr;
    }

private:
    M C::*pointer;
};

template <class T, class G, class S>
class PropertyMember final : public Member {
    using Result = decltype(std::invoke(std::declval<const G&>(), std::declval<const T&>()));
    using R = std::remove_cvref_t<Result>;

public:
    PropertyMember(G getter, S setter) : getter(std::move(getter)), setter(std::move(setter)) {}
    Value Get(const void* object) const override
    {
        if constexpr (std::is_lvalue_reference_v<Result>)
            return Slot<R>::Get(std::invoke(getter, *static_cast<const T*>(object)));
        else
            return Slot<R>::Take(std::invoke(getter, *static_cast<const T*>(object)));
    }
    void Set(void* object, Value&& value) const override
    {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            throw ReflectionError("Property " + std::string(Name()) + " has no setter");
        } else {
            R held{};
            Slot<R>::Set(held, std::move(value));
            std::invoke(setter, *static_cast<T*>(object), std::move(held));
        }
    }

private:
    G getter;
    S setter;
};

template <class M>
class StaticFieldMember final : public Member {
public:
    explicit StaticFieldMember(M* pointer) : pointer(pointer) {}
    Value Get(const void*) const override { return Slot<M>::Get(*pointer); }
    void Set(void*, Value&& value) const override { Slot<M>::Set(*pointer, std::move(value)); }

private:
    M* pointer;
};

template <class R, class S>
class StaticPropertyMember final : public Member {
    using D = std::remove_cvref_t<R>;

public:
    StaticPropertyMember(R (*getter)(), S setter) : getter(getter), setter(setter) {}
    Value Get(const void*) const override
    {
        if constexpr (std::is_lvalue_reference_v<R>)
            return Slot<D>::Get(getter());
        else
            return Slot<D>::Take(getter());
    }
    void Set(void*, Value&& value) const override
    {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            throw ReflectionError("Property " + std::string(Name()) + " has no setter");
        } else {
            D held{};
            Slot<D>::Set(held, std::move(value));
            setter(std::move(held));
        }
    }

private:
    R (*getter)();
    S setter;
};

template <class T, class F>
class MethodMember final : public Method {
    using Traits = FunctionTraits<F>;
    using Arguments = typename Traits::Arguments;
    static constexpr std::size_t arity = std::tuple_size_v<Arguments>;

public:
    explicit MethodMember(F function) : function(function) {}
    Value Invoke(void* object, std::span<Value> arguments) const override
    {
        if (arguments.size() != arity)
            throw ReflectionError("Method " + std::string(Name()) + " takes " + std::to_string(arity) +
                                  " arguments, not " + std::to_string(arguments.size()));
        if (!Traits::isStatic && object == nullptr)
            throw ReflectionError("Method " + std::string(Name()) + " needs an instance");
        return Call(object, arguments, std::make_index_sequence<arity>());
    }

private:
    template <std::size_t... I>
    Value Call(void* object, std::span<Value> arguments, std::index_sequence<I...>) const
    {
        // Unused by methods without parameters, and by static ones.
        (void)object, (void)arguments;
        std::tuple<Argument<std::tuple_element_t<I, Arguments>>...> converted{
            Argument<std::tuple_element_t<I, Arguments>>(arguments[I])...};
        auto invoke = [&]() -> decltype(auto) {
            if constexpr (Traits::isStatic)
                return std::invoke(function, std::get<I>(converted).Get()...);
            else
                return std::invoke(function, *static_cast<T*>(object), std::get<I>(converted).Get()...);
        };
        if constexpr (std::is_void_v<typename Traits::Result>) {
            invoke();
            return {};
        } else {
            return MakeResult<typename Traits::Result>(invoke());
        }
    }

    F function;
};

template <class V>
class VectorAdapter final : public SequenceAdapter {
    using E = typename V::value_type;

public:
    const Type* ElementType() const override { return TypeOf<E>(); }
    Holding ElementHolding() const override { return HoldingOf<E>(); }
    std::size_t Count(const void* s) const override { return Of(s).size(); }
    Value Get(const void* s, std::size_t i) const override { return Slot<E>::Get(Of(s)[i]); }
    void Set(void* s, std::size_t i, Value&& v) const override
    {
        if constexpr (std::is_same_v<E, bool>) {
            bool held = false;
            Slot<bool>::Set(held, std::move(v));
            Of(s)[i] = held;
        } else {
            Slot<E>::Set(Of(s)[i], std::move(v));
        }
    }
    void Add(void* s, Value&& v) const override
    {
        E held{};
        Slot<E>::Set(held, std::move(v));
        Of(s).push_back(std::move(held));
    }
    void Resize(void* s, std::size_t n) const override { Of(s).resize(n); }
    void Reserve(void* s, std::size_t n) const override { Of(s).reserve(n); }
    void* Emplace(void* s) const override
    {
        if constexpr (IsPlainRecord<E>::value)
            return &Of(s).emplace_back();
        else
            return nullptr;
    }
    const void* Data(const void* s) const override
    {
        if constexpr (std::is_same_v<E, bool>)
            return nullptr;
        else
            return Of(s).data();
    }
    void* MutableData(void* s) const override
    {
        if constexpr (std::is_same_v<E, bool>)
            return nullptr;
        else
            return Of(s).data();
    }

private:
    static V& Of(void* s) { return *static_cast<V*>(s); }
    static const V& Of(const void* s) { return *static_cast<const V*>(s); }
};

template <class E>
class ArrayAdapter final : public SequenceAdapter {
public:
    const Type* ElementType() const override { return TypeOf<E>(); }
    Holding ElementHolding() const override { return HoldingOf<E>(); }
    std::size_t Count(const void* s) const override { return Of(s).size(); }
    Value Get(const void* s, std::size_t i) const override { return Slot<E>::Get(Of(s)[i]); }
    void Set(void* s, std::size_t i, Value&& v) const override { Slot<E>::Set(Of(s)[i], std::move(v)); }
    void Add(void*, Value&&) const override { throw ReflectionError("An array has a fixed length"); }
    void Resize(void* s, std::size_t n) const override
    {
        Array<E>& array = Of(s);
        Array<E> resized(n);
        std::move(array.begin(), array.begin() + std::min(n, array.size()), resized.begin());
        array = std::move(resized);
    }
    const void* Data(const void* s) const override { return Of(s).data(); }
    void* MutableData(void* s) const override { return Of(s).data(); }

private:
    static Array<E>& Of(void* s) { return *static_cast<Array<E>*>(s); }
    static const Array<E>& Of(const void* s) { return *static_cast<const Array<E>*>(s); }
};

// A dictionary kept in the plain order of its text keys.
template <class M>
concept SortedByText = requires { typename M::key_compare; } &&
                       (std::is_same_v<typename M::key_compare, std::less<std::string>> ||
                        std::is_same_v<typename M::key_compare, std::less<>>);

template <class M>
class MapAdapter final : public DictionaryAdapter {
    using K = typename M::key_type;
    using V = typename M::mapped_type;

public:
    const Type* KeyType() const override { return TypeOf<K>(); }
    const Type* ValueType() const override { return TypeOf<V>(); }
    std::size_t Count(const void* d) const override { return static_cast<const M*>(d)->size(); }
    void ForEach(const void* d, const std::function<void(Value&&, Value&&)>& visit) const override
    {
        for (const auto& [key, value] : *static_cast<const M*>(d))
            visit(Slot<K>::Get(key), Slot<V>::Get(value));
    }
    bool Add(void* d, Value&& k, Value&& v) const override
    {
        auto& map = *static_cast<M*>(d);
        K key{};
        Slot<K>::Set(key, std::move(k));
        if (map.find(key) != map.end())
            return false;
        V value{};
        Slot<V>::Set(value, std::move(v));
        map.emplace(std::move(key), std::move(value));
        return true;
    }
    bool KeyedByText() const override { return std::is_same_v<K, std::string>; }
    DirectStorage ValueStorage() const override
    {
        if constexpr (DirectStorageOf<V>() == DirectStorage::Container)
            return DirectStorage::None;
        else
            return DirectStorageOf<V>();
    }
    void* EmplaceTextKey(void* d, std::string_view key) const override
    {
        if constexpr (std::is_same_v<K, std::string>) {
            auto& map = *static_cast<M*>(d);
            // Keys written from a sorted dictionary arrive in order: each one after the last
            // goes in at the end with a single comparison instead of a search from the root.
            if constexpr (SortedByText<M>) {
                const std::size_t before = map.size();
                const auto at = map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(key),
                                                 std::forward_as_tuple());
                return map.size() != before ? &at->second : nullptr;
            }
            auto [at, added] = map.try_emplace(std::string(key));
            return added ? &at->second : nullptr;
        } else {
            return nullptr;
        }
    }
    void EraseTextKey(void* d, std::string_view key) const override
    {
        if constexpr (std::is_same_v<K, std::string>)
            static_cast<M*>(d)->erase(std::string(key));
    }
};

} // namespace detail

// Chained after TypeBuilder::Field and Property: markers and access level of the member.
class MemberBuilder {
public:
    explicit MemberBuilder(Member& member) : member(member) {}
    template <class M>
    MemberBuilder& Mark(M marker = M{})
    {
        member.markers.Add(std::move(marker));
        return *this;
    }
    MemberBuilder& Private() { return Level(Access::Private); }
    MemberBuilder& Protected() { return Level(Access::Protected); }
    // A property readable by all whose setter is not public.
    MemberBuilder& PrivateSetter()
    {
        member.setterAccess = Access::Private;
        return *this;
    }

private:
    MemberBuilder& Level(Access access)
    {
        member.access = access;
        member.setterAccess = access;
        return *this;
    }
    Member& member;
};

class MethodBuilder {
public:
    explicit MethodBuilder(Method& method) : method(method) {}
    template <class M>
    MethodBuilder& Mark(M marker = M{})
    {
        method.markers.Add(std::move(marker));
        return *this;
    }
    MethodBuilder& Private()
    {
        method.access = Access::Private;
        return *this;
    }

private:
    Method& method;
};

class EnumeratorBuilder {
public:
    explicit EnumeratorBuilder(EnumMember& member) : member(member) {}
    template <class M>
    EnumeratorBuilder& Mark(M marker = M{})
    {
        member.markers.Add(std::move(marker));
        return *this;
    }

private:
    EnumMember& member;
};

// Describes T to the registry. A type describes itself in a static member
//     static void Describe(Reflection::TypeBuilder<T>& type);
// or, when it cannot be edited (and for enumerations), in a free function of its namespace
//     void DescribeType(Reflection::TypeBuilder<T>& type);
// See docs/architecture.md, "How a type registers".
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(Type& type) : type(type) {}

    // The full name ("Zividuz.Gameplay.Objects.Turret+Data": namespaces joined by ".",
    // "+" before a nested type) and the module; the short name is the last part.
    TypeBuilder& Name(std::string_view fullName, const Module& module)
    {
        type.fullName = std::string(fullName);
        type.module = module;
        const auto cut = fullName.find_last_of(".+");
        type.name = std::string(cut == std::string_view::npos ? fullName : fullName.substr(cut + 1));
        return *this;
    }

    // The base class whose members T inherits.
    template <class B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base must be a base class of the type");
        type.base = {TypeOf<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }};
        return *this;
    }

    // A further base (an interface): values of T may be stored where I is declared.
    template <class I>
    TypeBuilder& Implements()
    {
        static_assert(std::is_base_of_v<I, T> && !std::is_same_v<I, T>, "Implements needs a base class of the type");
        type.interfaces.push_back({TypeOf<I>(), [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); }});
        return *this;
    }

    template <class... A>
    TypeBuilder& GenericArguments()
    {
        type.genericArguments = {TypeOf<A>()...};
        return *this;
    }

    template <class M>
    TypeBuilder& Mark(M marker = M{})
    {
        type.markers.Add(std::move(marker));
        return *this;
    }

    // A field: `type.Field("speed", &T::speed)`.
    template <class C, class M>
    MemberBuilder Field(std::string_view name, M C::*pointer)
    {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        return AddMember(type.declaredFields, std::make_unique<detail::FieldMember<T, C, M>>(pointer), name,
                         TypeOf<M>(), true, true, HoldingOf<M>());
    }

    // A property with a getter (`R (T::*)() const` or a callable taking const T&) and a setter
    // (`void (T::*)(R)` or a callable taking T& and the value).
    template <class G, class S>
    MemberBuilder Property(std::string_view name, G getter, S setter)
    {
        using R = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<const T&>()))>;
        return AddMember(type.declaredProperties,
                         std::make_unique<detail::PropertyMember<T, G, S>>(std::move(getter), std::move(setter)), name,
                         TypeOf<R>(), false, true, HoldingOf<R>());
    }

    // A read-only property.
    template <class G>
    MemberBuilder Property(std::string_view name, G getter)
    {
        using R = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<const T&>()))>;
        return AddMember(type.declaredProperties,
                         std::make_unique<detail::PropertyMember<T, G, std::nullptr_t>>(std::move(getter), nullptr),
                         name, TypeOf<R>(), false, false, HoldingOf<R>());
    }

    // A static field: `type.StaticField("count", &T::count)`.
    template <class M>
    MemberBuilder StaticField(std::string_view name, M* pointer)
    {
        auto builder = AddMember(type.declaredFields, std::make_unique<detail::StaticFieldMember<M>>(pointer), name,
                                 TypeOf<M>(), true, true, HoldingOf<M>());
        type.declaredFields.back()->isStatic = true;
        return builder;
    }

    // A static property with a getter `R (*)()` and, if it is writable, a setter `void (*)(R)`.
    template <class R, class V = std::nullptr_t>
    MemberBuilder StaticProperty(std::string_view name, R (*getter)(), V setter = nullptr)
    {
        using D = std::remove_cvref_t<R>;
        constexpr bool writable = !std::is_same_v<V, std::nullptr_t>;
        auto builder = AddMember(type.declaredProperties, std::make_unique<detail::StaticPropertyMember<R, V>>(getter, setter),
                                 name, TypeOf<D>(), false, writable, HoldingOf<D>());
        type.declaredProperties.back()->isStatic = true;
        return builder;
    }

    // T holds a callable: `function` (a method of T) calls it. A member of type T can then be
    // called like a method (BoundCall).
    template <class F>
    MethodBuilder Callable(F function)
    {
        MethodBuilder builder = Method("Invoke", function);
        type.callMethod = type.declaredMethods.back().get();
        return builder;
    }

    // T's own text form (what a script shows for the object).
    template <std::string (*F)(const T&)>
    TypeBuilder& Text()
    {
        type.text = [](const void* object) { return F(*static_cast<const T*>(object)); };
        return *this;
    }

    // A method (member function pointer) or static method (function pointer).
    template <class F>
    MethodBuilder Method(std::string_view name, F function)
    {
        using Traits = detail::FunctionTraits<F>;
        auto method = std::make_unique<detail::MethodMember<T, F>>(function);
        method->name = std::string(name);
        method->declaringType = &type;
        method->isStatic = Traits::isStatic;
        if constexpr (!std::is_void_v<typename Traits::Result>)
            method->resultType = detail::ParameterType<typename Traits::Result>();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            method->parameters = {detail::ParameterType<std::tuple_element_t<I, typename Traits::Arguments>>()...};
        }(std::make_index_sequence<std::tuple_size_v<typename Traits::Arguments>>());
        auto& added = *type.declaredMethods.emplace_back(std::move(method));
        return MethodBuilder(added);
    }

    // An enumeration member, in declaration order.
    EnumeratorBuilder Enumerator(std::string_view name, T value)
        requires std::is_enum_v<T>
    {
        using U = std::underlying_type_t<T>;
        EnumMember member;
        member.name = std::string(name);
        if constexpr (std::is_signed_v<U>)
            member.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<U>(value)));
        else
            member.bits = static_cast<uint64_t>(static_cast<U>(value));
        for (const EnumMember& existing : type.enumInfo->members)
            if (existing.name == member.name)
                throw ReflectionError("Duplicate enumeration member " + member.name + " in " + type.fullName);
        return EnumeratorBuilder(type.enumInfo->members.emplace_back(std::move(member)));
    }

    // ---- Used by the descriptions of the built-in types. ----

    void Primitive(TypeCode code, std::string_view name)
    {
        Name(name, builtinModule);
        type.code = code;
        type.primitive = true;
    }

    void GeneralObject()
    {
        Name("Object", builtinModule);
        type.generalObject = true;
    }

    template <class E>
    void List()
    {
        Generic("List`1");
        type.genericList = true;
        type.genericArguments = {TypeOf<E>()};
        type.sequence = std::make_unique<detail::VectorAdapter<T>>();
    }

    template <class E>
    void ArrayOf()
    {
        type.nameRule = Type::NameRule::ArrayOf;
        type.array = true;
        type.element = TypeOf<E>();
        type.sequence = std::make_unique<detail::ArrayAdapter<E>>();
    }

    template <class E>
    void Nullable()
    {
        Generic("Nullable`1");
        type.nullableOf = TypeOf<E>();
        type.genericArguments = {type.nullableOf};
    }

    void Dictionary(std::string_view genericName)
    {
        Generic(genericName);
        type.genericArguments = {TypeOf<typename T::key_type>(), TypeOf<typename T::mapped_type>()};
        type.dictionary = std::make_unique<detail::MapAdapter<T>>();
    }

    // Called by the registry around the description.
    void Begin()
    {
        if constexpr (std::is_enum_v<T>) {
            type.enumInfo = std::make_unique<EnumInfo>();
            type.enumInfo->type = &type;
            type.enumInfo->underlying = PrimitiveCode<std::underlying_type_t<T>>();
            type.code = type.enumInfo->underlying;
        } else if constexpr (!PrimitiveNumber<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, Value>) {
            type.polymorphic = std::is_polymorphic_v<T>;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                type.create = []() -> void* { return new T(); };
            if constexpr (IsCopyable<T>::value && !std::is_abstract_v<T>)
                type.copy = [](const void* p) -> void* { return new T(*static_cast<const T*>(p)); };
            type.destroy = [](void* p) { delete static_cast<T*>(p); };
        }
    }

private:
    void Generic(std::string_view genericName)
    {
        type.nameRule = Type::NameRule::Generic;
        type.fullName = std::string(genericName);
        type.module = builtinModule;
    }

    MemberBuilder AddMember(std::vector<std::unique_ptr<Member>>& list, std::unique_ptr<Member> member,
                            std::string_view name, const Type* declaredType, bool isField, bool hasSetter,
                            Holding holding)
    {
        for (const auto* group : {&type.declaredFields, &type.declaredProperties})
            for (const auto& existing : *group)
                if (existing->name == name)
                    throw ReflectionError("Duplicate member " + std::string(name) + " in " + type.fullName);
        member->name = std::string(name);
        member->declaredType = declaredType;
        member->declaringType = &type;
        member->field = isField;
        member->hasSetter = hasSetter;
        member->holding = holding;
        return MemberBuilder(*list.emplace_back(std::move(member)));
    }

    Type& type;
};

} // namespace Reflection
