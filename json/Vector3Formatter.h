/*
 * Moves three floats to and from fixed offsets 0, 4 and 8; saving and reading must agree on them.
 */
#pragma once
#include "CustomJsonFormatterOf.h"
#include "FrameworkTypes.h"

#include <cstring>

namespace VorluneJson {

// A Vector3 as twelve bytes: X, Y, Z, each a little-endian single float.
class Vector3Formatter final : public CustomJsonFormatterOf<Framework::Vector3> {
public:
    int32_t Size() const override { return 12; }
    // memcpy needs no float alignment of destination and keeps the host's byte order. The caller
    // provides room for all Size() bytes, as no bound is checked here.
    void SaveObject(const Framework::Vector3& value, uint8_t* destination) override
    {
        std::memcpy(destination, &value.X, 4);
        std::memcpy(destination + 4, &value.Y, 4);
        std::memcpy(destination + 8, &value.Z, 4);
    }
    Framework::Vector3 ReadObject(const uint8_t* source) override
    {
        Framework::Vector3 value;
        std::memcpy(&value.X, source, 4);
        std::memcpy(&value.Y, source + 4, 4);
        std::memcpy(&value.Z, source + 8, 4);
        return value;
    }
};

} // namespace VorluneJson
