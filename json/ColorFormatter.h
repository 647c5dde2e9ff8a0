/*
 * Stores a colour in a fixed byte order, so the binary form does not depend on how Color lies in
 * memory.
 */
#pragma once
#include "CustomJsonFormatterOf.h"
#include "FrameworkTypes.h"

namespace VorluneJson {

// A Color as four bytes: R, G, B, A.
class ColorFormatter final : public CustomJsonFormatterOf<Framework::Color> {
public:
    // Must equal the bytes SaveObject writes, as the base class spaces list elements by it:
    // element 3 starts at byte 12.
    int32_t Size() const override { return 4; }
    void SaveObject(const Framework::Color& value, uint8_t* destination) override
    {
        destination[0] = value.R;
        destination[1] = value.G;
        destination[2] = value.B;
        destination[3] = value.A;
    }
    Framework::Color ReadObject(const uint8_t* source) override
    {
        Framework::Color value;
        value.R = source[0];
        value.G = source[1];
        value.B = source[2];
        value.A = source[3];
        return value;
    }
};

} // namespace VorluneJson
