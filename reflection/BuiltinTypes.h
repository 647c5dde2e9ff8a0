/*
 * Maps C++ types to their reflected descriptions through overloads of DescribeType, chosen by the
 * type inside the TypeBuilder. Each overload passes the kind, and where needed a name or element
 * type, to the builder it is given.
 */
#pragma once
#include "TypeBuilder.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Descriptions of the types the registry knows without being told: numbers, Boolean,
// character, text, the general object type (Value) and the standard containers.
namespace Reflection {

template <PrimitiveNumber P>
void DescribeType(TypeBuilder<P>& type)
{
    constexpr TypeCode code = PrimitiveCode<P>();
    // Indexed by the numeric TypeCode, so the order must follow that enumeration: code 9, for
    // instance, picks "Int32". The first three entries are blank placeholders that keep the
    // positions aligned.
    constexpr std::string_view names[] = {"", "", "", "Boolean", "Char", "SByte", "Byte", "Int16", "UInt16",
                                          "Int32", "UInt32", "Int64", "UInt64", "Single", "Double"};
    type.Primitive(code, names[static_cast<int>(code)]);
}

inline void DescribeType(TypeBuilder<std::string>& type)
{
    type.Primitive(TypeCode::String, "String");
}

inline void DescribeType(TypeBuilder<Value>& type)
{
    type.GeneralObject();
}

template <class E>
void DescribeType(TypeBuilder<std::vector<E>>& type)
{
    type.template List<E>();
}

template <class E>
void DescribeType(TypeBuilder<Array<E>>& type)
{
    type.template ArrayOf<E>();
}

template <class E>
void DescribeType(TypeBuilder<std::optional<E>>& type)
{
    type.template Nullable<E>();
}

template <class K, class V, class H, class Q, class A>
void DescribeType(TypeBuilder<std::unordered_map<K, V, H, Q, A>>& type)
{
    // Hash, equality and allocator types do not affect the name.
    type.Dictionary("Dictionary`2");
}

template <class K, class V, class C, class A>
void DescribeType(TypeBuilder<std::map<K, V, C, A>>& type)
{
    type.Dictionary("SortedDictionary`2");
}

} // namespace Reflection
