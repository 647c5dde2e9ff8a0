#pragma once
#include "JsonException.h"

namespace Reflection {
class Type;
}

namespace VorluneJson {

// Data names a type that does not fit where it stands: "Type mismatch error: " with the
// expected and the found type's short names.
class JsonTypeMismatch : public JsonException {
public:
    JsonTypeMismatch();
    explicit JsonTypeMismatch(const std::string& message);
    JsonTypeMismatch(const std::string& message, const std::exception& inner);
    JsonTypeMismatch(const SerializerReader* reader, const Reflection::Type* expected, const Reflection::Type* found);
};

} // namespace VorluneJson
