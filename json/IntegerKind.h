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

// A number stored into a field of the kind's code when it holds it exactly as FitInteger takes
// it; false otherwise (nothing stored).
template <class N>
[[gnu::always_inline]] inline bool StoreInteger(N number, Reflection::TypeCode code, void* field);

template <class N>
bool PutInteger(N number, Reflection::TypeCode code, void* field)
{
    return StoreInteger(number, code, field);
}

// PutInteger always inlined, for the binary reader's decoding in its caller.
template <class N>
[[gnu::always_inline]] inline bool StoreInteger(N number, Reflection::TypeCode code, void* field)
{
    using Reflection::TypeCode;
    const auto put = [&](auto sample) {
        using I = decltype(sample);
        if (!std::in_range<I>(number))
            return false;
        *static_cast<I*>(field) = static_cast<I>(number);
        return true;
    };
    switch (code) {
    case TypeCode::SByte: return put(int8_t{});
    case TypeCode::Byte: return put(uint8_t{});
    case TypeCode::Int16: return put(int16_t{});
    case TypeCode::UInt16: return put(uint16_t{});
    case TypeCode::Int32: return put(int32_t{});
    case TypeCode::UInt32: return put(uint32_t{});
    case TypeCode::Int64: return put(int64_t{});
    case TypeCode::UInt64: return put(uint64_t{});
    default: return false;
    }
}

} // namespace VorluneJson
