#pragma once
#include "JsonException.h"

namespace VorluneJson {

// Raised by a reader asked to skip custom formatter data, which carries no length: the
// generator turns it into an error naming the member.
class CustomDataSkipped : public JsonException {
public:
    explicit CustomDataSkipped(const SerializerReader* reader)
        : JsonException(reader, "Custom formatter data cannot be skipped")
    {
    }
};

} // namespace VorluneJson
