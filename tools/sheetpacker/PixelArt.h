#pragma once
// The small drawing kit the placeholder art shares: an opaque colour, a pixel put that ignores
// points off the image, and a brightness change.
#include "SheetPacker.h"

#include <algorithm>
#include <cstdint>

namespace SheetPacker {

struct Rgb {
    uint8_t r, g, b;
};

inline void Put(Image& image, int x, int y, Rgb c, uint8_t alpha = 255)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = image.At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
}

inline Rgb Shade(Rgb c, float f)
{
    const auto s = [f](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f, 0.0f, 255.0f)); };
    return {s(c.r), s(c.g), s(c.b)};
}

} // namespace SheetPacker
