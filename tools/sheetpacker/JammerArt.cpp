#include "JammerArt.h"
#include "PixelArt.h"

#include <cmath>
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

Animation Pivoted(const std::string& name, Image frame, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    a.frames.push_back(std::move(frame));
    return a;
}

// A white disc fading from its centre: the tinted lights and glows.
Image SoftDisc(int size, float hardness)
{
    Image image(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d < 1.0f)
                Put(image, x, y, {255, 255, 255}, static_cast<uint8_t>(255.0f * std::pow(1.0f - d, hardness)));
        }
    return image;
}

// The jammer's box between its two balls: a grey case, dark ends, a slot for its light.
Image JammerBody()
{
    Image image(28, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 28; ++x) {
            const bool end = x < 5 || x > 22;
            const bool edge = y == 0 || y == 13 || x == 0 || x == 27;
            const bool slot = y >= 5 && y <= 8 && x >= 11 && x <= 16;
            Put(image, x, y, edge ? Rgb{34, 36, 40} : slot ? Rgb{18, 18, 20} : end ? Rgb{70, 72, 78} : Rgb{120, 124, 130});
        }
    return image;
}

// A straight rod from the pivot at its left end: the beam and its glow are drawn along it.
Image Rod(int length, int thickness, uint8_t fade)
{
    Image image(length, thickness);
    for (int y = 0; y < thickness; ++y)
        for (int x = 0; x < length; ++x) {
            const int fromMiddle = std::abs(y - thickness / 2);
            Put(image, x, y, {255, 255, 255}, static_cast<uint8_t>(fromMiddle == 0 ? 255 : fade));
        }
    return image;
}

// The receiver's wall box, from whole (frame 0) to burnt out (frame 3).
Image ReceiverFrame(int stage)
{
    Image image(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = x < 2 || y < 2 || x > 21 || y > 21;
            const bool grille = y > 14 && y < 20 && x % 3 == 0 && x > 4 && x < 20;
            const bool crack = stage > 0 && (std::abs(x - y) < stage || std::abs(x + y - 23) < stage - 1);
            const float soot = 1.0f - 0.18f * static_cast<float>(stage);
            const Rgb base = edge ? Rgb{46, 48, 54} : grille ? Rgb{24, 24, 26} : Rgb{92, 96, 104};
            Put(image, x, y, crack ? Rgb{20, 16, 14} : Shade(base, soot));
        }
    return image;
}

// A ring around a guard's head: the receiver's antenna over each observed object.
Image Ring(int size)
{
    Image image(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r && d > r - 2.0f)
                Put(image, x, y, {255, 255, 255});
        }
    return image;
}

// A brick of charge taped to the wall, with a detonator and two wires.
Image Charge()
{
    Image image(18, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x) {
            const bool tape = x == 5 || x == 12;
            const bool edge = y == 0 || y == 11 || x == 0 || x == 17;
            Put(image, x, y, edge ? Rgb{60, 48, 30} : tape ? Rgb{40, 40, 44} : Rgb{164, 138, 92});
        }
    for (int x = 7; x < 11; ++x)
        for (int y = 3; y < 7; ++y)
            Put(image, x, y, {30, 30, 34});
    for (int x = 11; x < 18; ++x) {
        Put(image, x, 2, {200, 40, 30});
        Put(image, x, 8, {40, 80, 200});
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
    all.push_back(Pivoted("jammer", JammerBody(), 14, 7));
    all.push_back(Pivoted("jammer_antenna", Rod(40, 3, 120), 0, 1));
    all.push_back(Pivoted("jammer_antenna_glow", Rod(40, 5, 70), 0, 2));
    all.push_back(Pivoted("jammer_light", SoftDisc(6, 0.2f), 3, 3));
    all.push_back(Pivoted("jammer_glow", SoftDisc(20, 1.5f), 10, 10));
    Animation receiver;
    receiver.name = "jammer_receiver";
    receiver.pivotX = 12;
    receiver.pivotY = 12;
    receiver.duration = 0.2f;
    for (int stage = 0; stage < 4; ++stage)
        receiver.frames.push_back(ReceiverFrame(stage));
    all.push_back(std::move(receiver));
    all.push_back(Pivoted("jammer_link", Rod(8, 3, 90), 0, 1));
    all.push_back(Pivoted("jammer_receiver_antenna", Ring(11), 5.5f, 5.5f));
    all.push_back(Pivoted("jammer_receiver_control_light", SoftDisc(6, 0.2f), 3, 3));
    all.push_back(Pivoted("jammer_receiver_control_light_glow", SoftDisc(24, 1.5f), 12, 12));
    all.push_back(Pivoted("c4_charge", Charge(), 9, 6));
    return all;
}

} // namespace SheetPacker
