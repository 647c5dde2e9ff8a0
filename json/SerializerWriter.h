#pragma once
#include "TypeCode.h"
#include "Value.h"

#include <cstdint>
#include <string_view>

namespace VorluneJson {

class CachedType;
class StringCache;

// The writing half of a form: the object crawler walks a graph and calls these; the text
// and binary writers decide the characters or bytes.
class SerializerWriter {
public:
    virtual ~SerializerWriter() = default;

    virtual bool SupportsCustomFormatters() const { return true; }
    virtual bool CachesMemberNames() const { return true; }
    virtual void SetStringCache(StringCache& cache) = 0;
    virtual void WriteMemberCache() = 0;
    virtual void WriteMemberKey(int32_t index, bool comma) = 0;
    virtual void ReserveSpaceForMemberCache() = 0;
    virtual void BeginArray(int32_t count, bool isInline, bool indent) = 0;
    virtual void BeginObject(bool lineBreak, bool indent) = 0;
    virtual void Dispose() = 0;
    virtual void EndArray(bool isInline, bool indent, bool comma) = 0;
    virtual void EndObject(bool comma, bool indent) = 0;
    virtual void Flush() = 0;
    virtual void WriteCustomData(const uint8_t* data, int32_t length, bool comma) = 0;
    virtual bool IsPrimitiveArray(Reflection::TypeCode elementCode) const = 0;
    // The array (its elements one after another in memory) of `count` elements.
    virtual void WritePrimitiveArray(Reflection::TypeCode elementCode, const void* elements, int32_t count) = 0;
    // The type record: a name (text) or a number (32-bit integer).
    virtual void WriteType(const Reflection::Value& tag, const CachedType* kind, bool comma, bool minified) = 0;
    virtual void WriteKey(std::string_view key, bool space) = 0;
    virtual void WriteLine() = 0;
    virtual void WriteSpace() = 0;
    virtual void WriteValue(const Reflection::Value& value, const CachedType* kind, bool comma, bool minified) = 0;
};

} // namespace VorluneJson
