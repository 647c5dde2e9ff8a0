#pragma once
#include <cstdint>

namespace Reflection {

// The kind of value a type holds. The numbers are stored in data and must not change.
enum class TypeCode : int32_t {
    Empty = 0,
    Object = 1, // any type not listed below: records, arrays, lists, dictionaries
    DBNull = 2,
    Boolean = 3,
    Char = 4, // one UTF-16 unit
    SByte = 5,
    Byte = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
};

constexpr bool IsIntegerCode(TypeCode code)
{
    return code >= TypeCode::SByte && code <= TypeCode::UInt64;
}

constexpr bool IsSignedIntegerCode(TypeCode code)
{
    return code == TypeCode::SByte || code == TypeCode::Int16 || code == TypeCode::Int32 ||
           code == TypeCode::Int64;
}

} // namespace Reflection
