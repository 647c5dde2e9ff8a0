#pragma once
#include "CustomJsonFormatterOf.h"
#include "FrameworkTypes.h"

#include <cstring>

namespace VorluneJson {

// A Vector2 as eight bytes: X then Y, each a little-endian single float.
class Vector2Formatter final : public CustomJsonFormatterOf<Framework::Vector2> {
public:
    int32_t Size() const override { return 8; }
    void SaveObject(const Framework::Vector2& value, uint8_t* destination) override
    {
        std::memcpy(destination, &value.X, 4);
        std::memcpy(destination + 4, &value.Y, 4);
    }
    Framework::Vector2 ReadObject(const uint8_t* source) override
    {
        Framework::Vector2 value;
        std::memcpy(&value.X, source, 4);
        std::memcpy(&value.Y, source + 4, 4);
        return value;
    }
};

} // namespace VorluneJson
