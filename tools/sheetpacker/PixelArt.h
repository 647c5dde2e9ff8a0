#pragma once
// The small drawing kit the placeholder art shares: an opaque colour, a pixel put that ignores
// points off the image, a brightness change and rows of teeth.
#include "SheetPacker.h"

#include <algorithm>
#include <cstdlib>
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

// Two facing rows of teeth, one tooth every `spacing` pixels, each as high as half the image.
inline Image Teeth(int w, int h, int spacing, Rgb c)
{
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const int tooth = h / 2 - std::abs((x % spacing) - spacing / 2);
        for (int y = 0; y < tooth; ++y) {
            Put(image, x, y, c);
            Put(image, x, h - 1 - y, c);
        }
    }
    return image;
}

} // namespace SheetPacker
