/*
 * Builds three looks for each of four materials and returns them as twelve one-frame animations.
 * ObstacleObjectAnimations walks a table of margins and colours, Panel paints the block and
 * Centred gives it a pivot. Panel works in layers, from background to cracks, and the order
 * matters because later layers cover earlier ones. The three looks of a material have the same
 * size and pivot, so one can replace another without shifting.
 */
#include "ObstacleArt.h"
#include "PixelArt.h"

#include <array>
#include <string>

namespace SheetPacker {

namespace {

// All sizes follow from these: a block is 48 x 32 px plus the margin on each side, so margin 2
// gives 52 x 36.
constexpr int cell = 16;
constexpr int tilesAcross = 3, tilesDown = 2;

// 3 × 5 digits, one bit a pixel, rows from the top.
constexpr std::array<std::array<uint8_t, 5>, 10> digits{{{7, 5, 5, 5, 7},
                                                        {2, 6, 2, 2, 7},
                                                        {7, 1, 7, 4, 7},
                                                        {7, 1, 7, 1, 7},
                                                        {5, 5, 7, 1, 1},
                                                        {7, 4, 7, 1, 7},
                                                        {7, 4, 7, 5, 7},
                                                        {7, 1, 1, 2, 2},
                                                        {7, 5, 7, 5, 7},
                                                        {7, 5, 7, 1, 7}}};

// The mask 4 >> x reads the bits from left to right: a row of 6 is binary 110 and lights the two
// left pixels. The digit indexes the table unchecked, so it must be 0 to 9.
void Digit(Image& image, int x0, int y0, int digit, Rgb c)
{
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            if (digits[static_cast<std::size_t>(digit)][static_cast<std::size_t>(y)] & (4 >> x))
                Put(image, x0 + x, y0 + y, c);
}

void Fill(Image& image, int x0, int y0, int w, int h, Rgb c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Put(image, x, y, c);
}

// look 0 whole, 1 cracked, 2 torn off (darker, cracked and dented).
Image Panel(int margin, Rgb material, int look)
{
    const int w = 2 * margin + tilesAcross * cell, h = 2 * margin + tilesDown * cell;
    Image image(w, h);
    const float dim = look == 2 ? 0.7f : 1.0f;
    // The strips a shade darker than the tiles, the corners darker still, so offsets show.
    Fill(image, 0, 0, w, h, Shade(material, 0.6f * dim));
    // With margin 0 these four fills are empty and the tiles cover the whole image.
    Fill(image, 0, 0, margin, margin, Shade(material, 0.4f * dim));
    Fill(image, w - margin, 0, margin, margin, Shade(material, 0.4f * dim));
    Fill(image, 0, h - margin, margin, margin, Shade(material, 0.4f * dim));
    Fill(image, w - margin, h - margin, margin, margin, Shade(material, 0.4f * dim));
    for (int ty = 0; ty < tilesDown; ++ty)
        for (int tx = 0; tx < tilesAcross; ++tx) {
            const int x0 = margin + tx * cell, y0 = margin + ty * cell;
            Fill(image, x0, y0, cell, cell, Shade(material, (0.9f + 0.1f * ((tx + ty) % 2)) * dim));
            for (int i = 0; i < cell; ++i) {
                // One-pixel bevel: light on the top and left, dark on the bottom and right, so
                // that neighbouring tiles stay distinct.
                Put(image, x0 + i, y0, Shade(material, 1.25f * dim));
                Put(image, x0, y0 + i, Shade(material, 1.25f * dim));
                Put(image, x0 + i, y0 + cell - 1, Shade(material, 0.5f * dim));
                Put(image, x0 + cell - 1, y0 + i, Shade(material, 0.5f * dim));
            }
            // Counts along the rows from 1: tile tx 2, ty 1 gets 6.
            const int number = ty * tilesAcross + tx + 1;
            Digit(image, x0 + 6, y0 + 5, number, Rgb{250, 250, 250});
            if (look >= 1)
                for (int i = 2; i < cell - 2; ++i)
                    Put(image, x0 + i, y0 + (i * 7 + tx * 3) % (cell - 2) + 1, Rgb{20, 20, 20});
        }
    return image;
}

// The size is read before the frame is moved out.
Animation Centred(const std::string& name, Image frame)
{
    Animation a;
    a.name = name;
    a.pivotX = frame.width * 0.5f;
    a.pivotY = frame.height * 0.5f;
    a.frames.push_back(std::move(frame));
    return a;
}

} // namespace

std::vector<Animation> ObstacleObjectAnimations()
{
    struct Kind {
        int margin;
        Rgb material;
    };
    // Vent, wood, brick, reinforced.
    static constexpr std::array<Kind, 4> kinds{
        {{2, {120, 140, 150}}, {0, {150, 100, 50}}, {5, {170, 70, 50}}, {6, {90, 95, 110}}}};
    std::vector<Animation> animations;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The number in the name is the place in the table plus one, so reordering the kinds would
        // rename their sprites.
        const std::string name = "obstacle" + std::to_string(i + 1);
        animations.push_back(Centred(name, Panel(kinds[i].margin, kinds[i].material, 0)));
        animations.push_back(Centred(name + "_damaged", Panel(kinds[i].margin, kinds[i].material, 1)));
        animations.push_back(Centred(name + "_destroyed", Panel(kinds[i].margin, kinds[i].material, 2)));
    }
    return animations;
}

} // namespace SheetPacker
