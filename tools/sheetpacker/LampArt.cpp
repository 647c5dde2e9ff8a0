#include "LampArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// Drawn along x from the cord end at the left middle (the lamp's hanging direction), so the
// frame's height is how far the glow sits below the cord.
// Frame 0: the fitting; 1: its glass lit (white, tinted by the lamp); 2 and up: broken, with
// fewer pieces of glass left each time.
Animation Fitting(const std::string& name, int w, int h, Rgb metal, int brokenLooks)
{
    Animation a;
    a.name = name;
    const float cy = (h - 1) * 0.5f;
    const int neck = w / 3;
    for (int frame = 0; frame < 2 + brokenLooks; ++frame) {
        Image image(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const float dy = std::abs(y - cy);
                if (x < neck) {
                    // The socket: narrow, metal.
                    if (frame != 1 && dy <= h * 0.18f)
                        Put(image, x, y, Shade(metal, 0.8f + 0.2f * (x % 2)));
                    continue;
                }
                // The glass: a disc growing away from the socket.
                const float t = static_cast<float>(x - neck) / static_cast<float>(w - neck);
                const float half = (h * 0.5f) * std::sqrt(std::sin(t * 3.14159265f));
                if (dy > half)
                    continue;
                if (frame == 1) {
                    Put(image, x, y, Shade({255, 255, 255}, 1.0f - 0.3f * dy / (h * 0.5f)));
                } else if (frame == 0) {
                    Put(image, x, y, Shade({210, 205, 170}, 0.75f + 0.25f * (1.0f - t)));
                } else {
                    // Shards near the socket only, jagged by column.
                    const float left = 0.55f - 0.15f * static_cast<float>(frame - 2) + 0.12f * ((x * 7 + frame) % 3);
                    if (t < left)
                        Put(image, x, y, Shade({150, 145, 120}, 0.9f - 0.3f * t));
                }
            }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> LampObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Fitting("lamp_1", 14, 14, {90, 90, 100}, 2));
    all.push_back(Fitting("smaller_lightbulb", 7, 6, {60, 60, 66}, 1));
    return all;
}

} // namespace SheetPacker
