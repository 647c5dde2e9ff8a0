/*
 * Builds the error for a type that does not fit, turning the two types into one line of text.
 */
#include "JsonTypeMismatch.h"

#include "Type.h"

namespace VorluneJson {

JsonTypeMismatch::JsonTypeMismatch() = default;

JsonTypeMismatch::JsonTypeMismatch(const std::string& message) : JsonException(message) {}

JsonTypeMismatch::JsonTypeMismatch(const std::string& message, const std::exception& inner)
    : JsonException(message, inner)
{
}

// Either type may be null and then reads as "null": expected A with nothing found ends in "A
// null".
JsonTypeMismatch::JsonTypeMismatch(const SerializerReader* reader, const Reflection::Type* expected,
                                   const Reflection::Type* found)
    : JsonException(reader, "Type mismatch error: " + (expected ? std::string(expected->Name()) : std::string("null")) +
                                " " + (found ? std::string(found->Name()) : std::string("null")))
{
}

} // namespace VorluneJson
