#pragma once
#include "TypeCode.h"
#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Reflection {
class Type;
}

namespace VorluneJson {

// Names and numbers of one enumeration, for reading (ReflectionCache::EnumCache).
// Where several names share a number, the first by ascending value (then declaration order)
// answers for the number.
class EnumCache {
public:
    explicit EnumCache(const Reflection::Type* enumType);

    const Reflection::Type* const enumType;
    const Reflection::TypeCode underlyingType;

    // A value as stored in binary data: a text as the text form reads it, or a number of any
    // width that fits the underlying type (named or not). Nothing when it is neither.
    std::optional<Reflection::Value> Parse(const Reflection::Value& stored) const;
    // A text from the text form: a member name, the decimal text of a member's number, or a
    // decimal integer in the underlying width (white space around and a sign allowed).
    std::optional<Reflection::Value> Parse(std::string_view text) const;

private:
    std::unordered_map<uint64_t, uint64_t> numbers;
    std::unordered_map<std::string, uint64_t> strValues;
};

} // namespace VorluneJson
