/*
 * Paints the sprites of the sequence entrance and wraps them as animations with the pivot in the
 * middle. SequenceEntranceAnimations builds the list: still pictures from Plate, PlateGlow and
 * Background go through One, while the moving ones come from Screen, which asks a small function
 * for the colour of each inner pixel, and go straight to Centred. The pictures depend only on
 * coordinates, a seed or side, and the frame number.
 */
#include "SequenceArt.h"
#include "PixelArt.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace SheetPacker {

namespace {

constexpr int part = 32;

// The pivot comes from the first frame, so frames must not be empty and should share one size. It
// has to be read before the vector is moved into the animation.
Animation Centred(const std::string& name, std::vector<Image> frames)
{
    Animation a;
    a.name = name;
    a.pivotX = static_cast<float>(frames.front().width) * 0.5f;
    a.pivotY = static_cast<float>(frames.front().height) * 0.5f;
    a.frames = std::move(frames);
    return a;
}

Animation One(const std::string& name, Image image)
{
    std::vector<Image> frames;
    frames.push_back(std::move(image));
    return Centred(name, std::move(frames));
}

// An armour plate: a bevelled steel square with a seam, darker towards `side`.
Image Plate(int seed, int side)
{
    Image image(part, part);
    for (int y = 0; y < part; ++y)
        for (int x = 0; x < part; ++x) {
            const bool edge = x < 2 || y < 2 || x >= part - 2 || y >= part - 2;
            // Side -1 makes this grow with x, from 0 at the left column to 31/32 at the right;
            // side 1 mirrors that, and side 0 leaves the plate evenly lit.
            const float towards = side == 0 ? 0.0f : (side < 0 ? x : part - 1 - x) / static_cast<float>(part);
            Rgb c = edge ? Rgb{150, 156, 166} : Rgb{88, 94, 104};
            // The seed shifts the seams: seed 0 puts them at columns 11 and 22, seed 1 at 8 and
            // 19.
            if (!edge && (x + seed * 3) % 11 == 0)
                c = Rgb{62, 66, 74};
            if (!edge && (x == 6 || x == part - 7) && (y == 6 || y == part - 7))
                c = Rgb{180, 184, 190};
            Put(image, x, y, Shade(c, 1.0f - 0.35f * towards));
        }
    return image;
}

// The plate's glowing slits, white on transparent: the entrance tints them.
Image PlateGlow(int seed)
{
    // The column test matches the seam test in Plate, so a glow made with the same seed lies on
    // that plate's seams; a row across the middle is lit as well.
    Image image(part, part);
    for (int y = 4; y < part - 4; ++y)
        for (int x = 4; x < part - 4; ++x)
            if ((x + seed * 3) % 11 == 0 || y == part / 2)
                Put(image, x, y, Rgb{255, 255, 255}, 200);
    return image;
}

// The dark chamber behind the shell, with a ribbed back wall.
Image Background(bool glow)
{
    constexpr int w = 112, h = 96;
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - w * 0.5f) / (w * 0.5f), dy = (y + 0.5f - h * 0.5f) / (h * 0.5f);
            const float r = std::sqrt(dx * dx + dy * dy);
            if (glow) {
                // Alpha falls from about 180 in the middle to 0 at r = 0.7, and the pixels beyond
                // stay transparent.
                if (r < 0.7f)
                    Put(image, x, y, Rgb{255, 255, 255}, static_cast<uint8_t>(180 * (1.0f - r / 0.7f)));
                continue;
            }
            Rgb c = y % 8 == 0 ? Rgb{46, 52, 58} : Rgb{24, 28, 34};
            // In the corners r exceeds 1; the clamp stops the shade at 0.6 there.
            Put(image, x, y, Shade(c, 1.0f - 0.4f * std::min(r, 1.0f)));
        }
    return image;
}

// A small screen: a frame around `frames` pictures drawn by `pixel`.
template <class Pixel>
std::vector<Image> Screen(int w, int h, int frames, Pixel pixel)
{
    std::vector<Image> all;
    for (int f = 0; f < frames; ++f) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                Put(image, x, y, edge ? Rgb{110, 116, 124} : pixel(x, y, f));
            }
        all.push_back(std::move(image));
    }
    return all;
}

} // namespace

std::vector<Animation> SequenceEntranceAnimations()
{
    std::vector<Animation> all;
    const std::string prefix = "Sequences/seq_entrance_";
    const char* parts[16] = {"l_0", "l_1", "l_2", "l_3", "l_4", "r_0", "r_1", "r_2",
                             "r_3", "r_4", "u_l", "u",   "u_r", "d_l", "d",   "d_r"};
    for (int i = 0; i < 16; ++i) {
        // Only the first letter counts, so u_l and d_r get side 0 and no gradient.
        const int side = parts[i][0] == 'l' ? -1 : parts[i][0] == 'r' ? 1 : 0;
        all.push_back(One(prefix + parts[i], Plate(i, side)));
        all.push_back(One(prefix + parts[i] + "_illumination", PlateGlow(i)));
    }
    all.push_back(One(prefix + "bg", Background(false)));
    all.push_back(One(prefix + "bg_illumination", Background(true)));
    // The terminal's idle scroll and the loading bar, four frames each.
    all.push_back(Centred(prefix + "term", Screen(28, 20, 4, [](int x, int y, int f) {
                              // Adding f moves the lit rows up one pixel a frame; they repeat
                              // every 4 rows, so the four frames loop without a jump.
                              return (y + f) % 4 == 0 && x > 2 && x < 20 ? Rgb{120, 230, 190} : Rgb{10, 30, 24};
                          })));
    all.push_back(Centred("Sequences/seq_loading", Screen(28, 20, 4, [](int x, int y, int f) {
                              // The bar stops before column 10, 16, 22 and 28 in turn, so the last
                              // frame fills it up to the border.
                              return y > 7 && y < 12 && x < 4 + 6 * (f + 1) ? Rgb{230, 190, 120} : Rgb{30, 20, 10};
                          })));
    // The three sequence pictures: stripes, rings and a checker, each in two frames.
    for (int s = 0; s < 3; ++s)
        all.push_back(Centred("Sequences/seq" + std::to_string(s) + "_screen", Screen(28, 20, 2, [s](int x, int y, int f) {
                                  const int cx = x - 14, cy = y - 10;
                                  // In the second frame the stripes move 2 pixels left, the rings
                                  // shrink because 8 is added to the squared distance, and the
                                  // checker swaps its colours.
                                  const bool on = s == 0   ? (x + f * 2) % 6 < 3
                                                  : s == 1 ? (cx * cx + cy * cy + f * 8) % 40 < 20
                                                           : ((x / 4) + (y / 4) + f) % 2 == 0;
                                  return on ? Rgb{226, 187, 130} : Rgb{40, 30, 20};
                              })));
    return all;
}

} // namespace SheetPacker
