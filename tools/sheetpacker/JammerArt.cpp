#include "JammerArt.h"
#include "PixelArt.h"

#include <cstdlib>
#include <string>

namespace SheetPacker {

namespace {

constexpr int cell = 32;

Animation CentredCell(const std::string& name, Image frame)
{
    Animation a;
    a.name = name;
    a.pivotX = cell * 0.5f;
    a.pivotY = cell * 0.5f;
    a.frames.push_back(std::move(frame));
    return a;
}

// A dark floor plate with a raised rim and a mesh of bare wires every 8 px.
Image GridOff()
{
    Image image(cell, cell);
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const bool rim = x == 0 || y == 0 || x == cell - 1 || y == cell - 1;
            const bool wire = x % 8 == 4 || y % 8 == 4;
            Put(image, x, y, rim ? Rgb{58, 60, 66} : wire ? Rgb{96, 92, 88} : Rgb{30, 32, 36});
        }
    return image;
}

// The wires lit in one colour, fading out from each wire so the glow is soft at the edges.
Image GridGlow(Rgb c)
{
    Image image(cell, cell);
    for (int y = 1; y < cell - 1; ++y)
        for (int x = 1; x < cell - 1; ++x) {
            const int dx = std::abs(x % 8 - 4), dy = std::abs(y % 8 - 4);
            const int d = dx < dy ? dx : dy;
            if (d <= 2)
                Put(image, x, y, c, static_cast<uint8_t>(d == 0 ? 255 : d == 1 ? 140 : 50));
        }
    return image;
}

} // namespace

std::vector<Animation> JammerObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(CentredCell("grid_off", GridOff()));
    all.push_back(CentredCell("grid_armed", GridGlow({255, 40, 30})));
    all.push_back(CentredCell("grid_action", GridGlow({90, 255, 255})));
    return all;
}

} // namespace SheetPacker
