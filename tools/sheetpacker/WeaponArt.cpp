#include "WeaponArt.h"
#include "PixelArt.h"

#include <cmath>

namespace SheetPacker {

namespace {

constexpr int levels = 5;
constexpr Rgb glow{40, 255, 183};

// The beam is stretched along its length, so a frame is a short strip: a white core inside a
// glow that widens with the level.
Image BeamFrame(int level)
{
    const int half = 2 + level;
    Image image(8, 2 * half + 1);
    for (int y = 0; y < image.height; ++y) {
        const float edge = 1.0f - std::abs(static_cast<float>(y - half)) / static_cast<float>(half + 1);
        const Rgb c = y == half ? Rgb{255, 255, 255} : Shade(glow, 0.4f + 0.6f * edge);
        for (int x = 0; x < image.width; ++x)
            Put(image, x, y, c, static_cast<uint8_t>(255.0f * edge));
    }
    return image;
}

// A half disc that rounds the beam off where it starts and where it meets a wall.
Image CapFrame(int level)
{
    const int r = 2 + level;
    Image image(r + 1, 2 * r + 1);
    for (int y = 0; y <= 2 * r; ++y)
        for (int x = 0; x <= r; ++x) {
            const float d = std::sqrt(static_cast<float>(x * x + (y - r) * (y - r)));
            if (d <= static_cast<float>(r))
                Put(image, x, y, d < 1.5f ? Rgb{255, 255, 255} : Shade(glow, 1.0f - 0.5f * d / static_cast<float>(r)),
                    static_cast<uint8_t>(255.0f * (1.0f - 0.6f * d / static_cast<float>(r))));
        }
    return image;
}

// Every level's frame on a canvas of the top level's height, pivoted at the left edge's middle.
Animation Levels(const char* name, Image (*frame)(int))
{
    Animation a;
    a.name = name;
    const Image top = frame(levels - 1);
    for (int level = 0; level < levels; ++level) {
        const Image f = frame(level);
        Image canvas(top.width, top.height);
        const int dy = (top.height - f.height) / 2;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t* p = f.At(x, y);
                Put(canvas, x, y + dy, Rgb{p[0], p[1], p[2]}, p[3]);
            }
        a.frames.push_back(std::move(canvas));
    }
    a.pivotX = 0.0f;
    a.pivotY = static_cast<float>(top.height) * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> WeaponObjectAnimations()
{
    return {Levels("missile_tank_beam", BeamFrame), Levels("missile_tank_beam_end", CapFrame)};
}

} // namespace SheetPacker
