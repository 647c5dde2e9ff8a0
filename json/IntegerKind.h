#pragma once
#include "CachedType.h"
#include "Reflection.h"

#include <utility>

namespace VorluneJson {

// A number read as an integer, taken by an integer kind that holds it, as the general conversion
// would take it but without a value in between: false for any other kind or a number out of
// range, which the general conversion then handles.
template <class N>
bool FitInteger(N number, const CachedType* kind, Reflection::Value& value)
{
    using Reflection::TypeCode;
    using Reflection::Value;
    if (kind->isEnum)
        return false;
    const Reflection::Type* type = kind->valueType;
    switch (kind->typeCode) {
    case TypeCode::SByte: if (!std::in_range<int8_t>(number)) return false; value = Value::Integer(type, static_cast<int64_t>(number)); return true;
    case TypeCode::Byte: if (!std::in_range<uint8_t>(number)) return false; value = Value::Unsigned(type, static_cast<uint64_t>(number)); return true;
    case TypeCode::Int16: if (!std::in_range<int16_t>(number)) return false; value = Value::Integer(type, static_cast<int64_t>(number)); return true;
    case TypeCode::UInt16: if (!std::in_range<uint16_t>(number)) return false; value = Value::Unsigned(type, static_cast<uint64_t>(number)); return true;
    case TypeCode::Int32: if (!std::in_range<int32_t>(number)) return false; value = Value::Integer(type, static_cast<int64_t>(number)); return true;
    case TypeCode::UInt32: if (!std::in_range<uint32_t>(number)) return false; value = Value::Unsigned(type, static_cast<uint64_t>(number)); return true;
    case TypeCode::Int64: if (!std::in_range<int64_t>(number)) return false; value = Value::Integer(type, static_cast<int64_t>(number)); return true;
    case TypeCode::UInt64: if (!std::in_range<uint64_t>(number)) return false; value = Value::Unsigned(type, static_cast<uint64_t>(number)); return true;
    default: return false;
    }
}

} // namespace VorluneJson
